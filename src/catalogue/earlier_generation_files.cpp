/*
 * Holds the earlier-generation setup's offered file paths and runs the checks behind Next.
 * earlier_preselect fills the system, airport and terrain paths with the first candidate of each
 * folder, skipping any box whose picker the technician used. earlier_offer snapshots these paths.
 * earlier_check_next dispatches on the chosen function to a check that refuses with a shown
 * message at the first failure, and otherwise records what it read in the PreparedLoad. The state
 * lives in one file global until earlier_generation_reset clears it.
 */
#include "catalogue/earlier_generation_files.h"

#include <algorithm>
#include <cstdio>

#include "catalogue/file_listing.h"
#include "catalogue/parameter_file.h"
#include "catalogue/refusal.h"
#include "catalogue/system_file_reader.h"
#include "formats/byte_order.h"
#include "formats/crc.h"
#include "formats/map_file.h"
#include "formats/terrain_file.h"
#include "output/log.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace {
// Offered paths plus picker flags; the flags keep earlier_preselect from overwriting a
// technician's choice.
struct EarlierState {
    std::string system_file;
    std::string airport_file;
    std::string terrain_data_file;
    bool system_picked = false;
    bool database_picked = false;
};
EarlierState g_earlier;

constexpr std::string_view need_file = "Need to select %s file name before proceeding";
constexpr std::string_view could_not_create = "Could not create '%s'.";

// CRC register over image bytes [from, to); callers keep to within the image size.
uint32_t raw_register(const std::vector<uint8_t>& image, std::size_t from, std::size_t to) {
    uint32_t reg;
    crc_begin(reg);
    crc_add_span(reg, image.data() + from, to - from);
    return reg;
}

bool path_accepted(const std::string& path) {
    if (path_fits(path)) return true;
    refuse(path_too_long_message(path));
    return false;
}

bool check_system_software(const EarlierChoice& choice, EarlierInputs& inputs) {
    const std::string& path = choice.system_file;
    if (path.empty()) {
        refuse(with_text(need_file, "Program"));
        return false;
    }
    if (!path_accepted(path)) return false;
    inputs.system_file = path;
    // The return is taken as the image's byte size, and a non-positive value means unreadable.
    const int64_t size = read_system_file(path, inputs.system_image);
    if (size <= 0) {
        refuse(with_text("Couldn't open '%s'.", path));
        return false;
    }
    // Under 256 bytes the file cannot hold the control block bytes read below or a payload
    // starting at 256.
    if (size < 256) {
        refuse(with_text("File Error on '%s'.", path));
        return false;
    }
    if (size > max_system_image_size) {
        log_write("Program too large for available space.");
        message_box("System Software too large for available space.", "System Software Size Error", BoxButtons::ok,
                    BoxIcon::error);
        return false;
    }
    const std::vector<uint8_t>& image = inputs.system_image;
    // Yields the payload's declared end and the CRC register value it should produce.
    const auto [length, expected] = system_image_checksum(image);
    // The control block may declare a length the file does not hold.
    if (length < 256 || length > size) {
        refuse(with_text("File Error on '%s'.", path));
        return false;
    }
    // The payload CRC covers bytes 256 up to the declared length, so a length of 4096 checks 3840
    // bytes.
    if (raw_register(image, 256, length) != expected) {
        refuse(with_text("File '%s' has CRC Error.", path));
        return false;
    }
    // The block's own checksum sits big-endian in bytes 252 to 255; it is compared, over bytes 0
    // to 250, only when image_word_set accepts it.
    const uint32_t block_checksum = get_be32(&image[252]);
    if (image_word_set(block_checksum) && raw_register(image, 0, 251) != block_checksum) {
        refuse(with_text("File '%s' Control Block CRC Error.", path));
        return false;
    }
    // Read-only access skips proving the parameter file writable.
    if (choice.access == DiskAccess::read_write && !prove_writable(choice.parameter_file)) {
        refuse(with_text(could_not_create, choice.parameter_file));
        return false;
    }
    return true;
}

bool check_airport(const EarlierChoice& choice, PreparedLoad& load) {
    EarlierInputs& inputs = load.earlier;
    const std::string& path = choice.database_file;
    if (path.empty()) {
        refuse(with_text(need_file, "Map"));
        return false;
    }
    if (!path_accepted(path)) return false;
    std::unique_ptr<uint8_t[]> data;
    // The data lands in a local buffer and moves into the shared inputs only on success; the size
    // is stored either way, so a failed read leaves it non-positive.
    inputs.airport_size = read_map_file(path, data, load.map);
    if (inputs.airport_size <= 0) {
        refuse(with_text("Could not read airport file '%s'.", path));
        return false;
    }
    inputs.airport_data = std::move(data);
    inputs.airport_file = path;
    return true;
}

// The header file is named like the data file with everything from "_tdata"
// on replaced; only the file name is searched, not the folders above it.
std::string terrain_header_of(const std::string& data_path) {
    // For example, "db/west_tdata.bin" gives "db/west_theader.bin", "west_tdata_v2.bin" also gives
    // "west_theader.bin", and "x_tdata/west.bin" gives empty.
    const std::size_t separator = data_path.find_last_of("\\/");
    const std::size_t at = data_path.find("_tdata", separator == std::string::npos ? 0 : separator + 1);
    if (at == std::string::npos) return {};
    return data_path.substr(0, at) + "_theader.bin";
}

bool check_terrain(const EarlierChoice& choice, PreparedLoad& load) {
    EarlierInputs& inputs = load.earlier;
    const std::string& path = choice.database_file;
    if (path.empty()) {
        refuse(with_text(need_file, "Terrain"));
        return false;
    }
    const std::string header = terrain_header_of(path);
    if (header.empty()) {
        refuse(with_text("Need to select %s valid terrain file", "a"));
        return false;
    }
    // Both names must pass the length rule before anything is read.
    if (!path_accepted(path) || !path_accepted(header)) return false;
    // Only the header is read here; the data file's path is just recorded.
    if (read_terrain_file_serial(header, TerrainPhase::header, load.terrain) <= 0) {
        refuse(with_text("Could not read terrain header file '%s'.", header));
        return false;
    }
    inputs.terrain_header_file = header;
    inputs.terrain_data_file = path;
    return true;
}

std::string parent_folder(const std::string& path) {
    const std::size_t end = path.find_last_of("\\/");
    // "cfg/unit.par" gives "cfg", and a bare file name gives empty.
    return end == std::string::npos ? std::string() : path.substr(0, end);
}

bool check_read_config(const EarlierChoice& choice) {
    const std::string& path = choice.parameter_file;
    if (!path_accepted(path)) return false;
    // When the first write test fails, the parent folder is created and the test is tried once
    // more.
    if (prove_writable(path) || (make_folder(parent_folder(path)) && prove_writable(path))) return true;
    refuse(with_text(could_not_create, path));
    return false;
}

bool check_configuration_file(const EarlierChoice& choice) {
    const std::string& path = choice.parameter_file;
    if (!path_accepted(path)) return false;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        refuse(with_text("Could not find Configuration data file\n'%s'.", path));
        return false;
    }
    // Only existence and a positive size are checked; the contents are not read.
    const int64_t size = file_size(f);
    std::fclose(f);
    if (size <= 0) {
        refuse(with_text("Configuration data file\n'%s' has zero length\n\nDo not use!", path));
        return false;
    }
    return true;
}
}  // namespace

EarlierPlace earlier_place(EarlierFile file) {
    switch (file) {
        case EarlierFile::system: return {"System Files", "*.hex"};
        case EarlierFile::airport: return {"Airport Files", "*.bin"};
        case EarlierFile::terrain_data: return {"Terrain Files", "*_tdata.bin"};
    }
    // A value outside the enum gets an empty folder and pattern.
    return {};
}

std::vector<std::string> earlier_candidates(const std::string& top_directory, EarlierFile file) {
    const EarlierPlace place = earlier_place(file);
    const auto folder = path_join(top_directory, place.folder);
    // A folder that cannot be joined yields no candidates.
    if (!folder) return {};
    auto files = list_catalogue_files(*folder, std::string(place.pattern));
    // The order comes from listed_before on creation stamp and name, and earlier_preselect takes
    // the first entry.
    std::sort(files.begin(), files.end(), [](const FileEntry& a, const FileEntry& b) {
        return listed_before(creation_stamp(a), a.name, creation_stamp(b), b.name);
    });
    std::vector<std::string> paths;
    for (const FileEntry& entry : files)
        if (auto path = path_join(*folder, entry.name)) paths.push_back(std::move(*path));
    return paths;
}

void earlier_preselect(const std::string& top_directory) {
    const auto newest = [&](EarlierFile file) {
        auto paths = earlier_candidates(top_directory, file);
        return paths.empty() ? std::string() : std::move(paths.front());
    };
    if (!g_earlier.system_picked) g_earlier.system_file = newest(EarlierFile::system);
    // One flag covers both database boxes, so a pick keeps both the airport and terrain offers
    // unchanged.
    if (g_earlier.database_picked) return;
    g_earlier.airport_file = newest(EarlierFile::airport);
    g_earlier.terrain_data_file = newest(EarlierFile::terrain_data);
}

void mark_system_file_picked() { g_earlier.system_picked = true; }

void mark_database_file_picked() { g_earlier.database_picked = true; }

const std::string& earlier_system_file() { return g_earlier.system_file; }

const std::string& earlier_airport_file() { return g_earlier.airport_file; }

const std::string& earlier_terrain_data_file() { return g_earlier.terrain_data_file; }

void set_earlier_system_file(const std::string& path) { g_earlier.system_file = path; }

void set_earlier_airport_file(const std::string& path) { g_earlier.airport_file = path; }

void set_earlier_terrain_data_file(const std::string& path) { g_earlier.terrain_data_file = path; }

EarlierOffer earlier_offer(const std::string& top_directory) {
    return {g_earlier.system_file, g_earlier.airport_file, g_earlier.terrain_data_file, top_directory};
}

bool earlier_check_next(const EarlierChoice& choice, PreparedLoad& load) {
    // The write, HASS and no-gamma configuration functions share the existence check; any function
    // not listed is refused.
    switch (choice.function) {
        case LF_SYSTEM_SOFTWARE: return check_system_software(choice, load.earlier);
        case LF_AIRPORT: return check_airport(choice, load);
        case LF_TERRAIN: return check_terrain(choice, load);
        case LF_READ_CONFIG: return check_read_config(choice);
        case LF_WRITE_CONFIG:
        case LF_HASS_CONFIG:
        case LF_NO_GAMMA_CONFIG: return check_configuration_file(choice);
        default: refuse("No Transfer Selected"); return false;
    }
}

// Clears the offered paths and both picker flags, so the next preselect fills every box again.
void earlier_generation_reset() { g_earlier = EarlierState{}; }
