/*
 * Checks the files of one load, refusing with a shown message at the first problem. Program images
 * go through a table of checks once the header opens. The other functions each wrap one reader and
 * turn its failure into a refusal naming the file. For sectioned files the refusal names the
 * failing section instead of the file.
 */
#include "catalogue/file_checks.h"

#include <array>
#include <string_view>

#include "catalogue/refusal.h"
#include "formats/image.h"
#include "formats/map_file.h"
#include "formats/sectioned_file.h"
#include "formats/terrain_file.h"

namespace {
constexpr std::string_view open_failed = "Failed to open file '%s'.";

// One step of the program table: its test, the refusal text with a %s for the path, and the box
// caption.
struct ImageCheck {
    bool (*passes)(OpenImage& image);
    std::string_view message;
    std::string_view caption;
};

// The checks after the header, in order; the start-up program skips the last.
const std::array<ImageCheck, 3> program_checks{{
    {image_check_payload_crc, "File CRC check failed for '%s'.", "Error"},
    {[](OpenImage& image) { return image_is_release(image); }, "ERROR : '%s' is NOT a release software version.",
     "ERROR"},
    {image_check_embedded_crc, "ERROR : '%s' BAD embedded CRC.", "ERROR"},
}};

// Maps a negative read_sectioned_file result to its reason, worded for obstacle or overlay files.
std::string_view sectioned_reason(int result, bool obstacle) {
    switch (result) {
        case DB_OPEN_FAILED: return obstacle ? "Unable to open Obstacle File." : "Unable to open Overlay File.";
        case DB_HEADER_READ_FAILED:
            return obstacle ? "Failed read of Obstacle File Header." : "Failed read of Overlay File Header.";
        case DB_HEADER_CRC_FAILED:
            return obstacle ? "CRC Failed : Obstacle File Header." : "CRC Failed : Overlay File Header.";
        case DB_INFO_READ_FAILED:
            return obstacle ? "Failed read of Obstacle File Info." : "Failed read of Overlay File Info.";
        case DB_INFO_CRC_FAILED:
            return obstacle ? "CRC Failed : Obstacle File Info Section." : "CRC Failed : Overlay File Info Section.";
        case DB_DATA_READ_FAILED:
            return obstacle ? "Failed read of Obstacle File Data." : "Failed read of Overlay File Data.";
        case DB_DATA_CRC_FAILED:
            return obstacle ? "CRC Failed : Obstacle File Data Section." : "CRC Failed : Overlay File Data Section.";
        default: return "<Unknown Error Return>";
    }
}
}  // namespace

bool check_program_file(const std::string& path, bool start_up) {
    OpenImage image;
    if (!image_open(path, IMAGE_SYSTEM_PROGRAM, image)) {
        refuse(with_text(open_failed, path));
        return false;
    }
    // The start-up program runs 2 of the 3 checks, skipping the embedded CRC.
    const std::size_t check_count = start_up ? program_checks.size() - 1 : program_checks.size();
    for (std::size_t i = 0; i < check_count; ++i) {
        const ImageCheck& check = program_checks[i];
        if (check.passes(image)) continue;
        refuse(with_text(check.message, path), check.caption);
        return false;
    }
    return true;
}

bool check_image_file(const std::string& path, uint32_t image_type) {
    OpenImage image;
    if (image_open(path, image_type, image)) return true;
    refuse(with_text(open_failed, path));
    return false;
}

bool check_terrain_files(const std::string& header, const std::string& data, int& phase, TerrainFiles& terrain) {
    // Phase is 1 only around the info read, then 0 whether that read succeeded or not.
    phase = 1;
    const bool header_read = read_terrain_info(header, terrain) > 0;
    phase = 0;
    // The data file is read only when the header was; the refusal names whichever file failed.
    if (!header_read || read_terrain_data(data, terrain) <= 0) {
        refuse(with_text("Could not read terrain header file '%s'.", header_read ? data : header));
        return false;
    }
    return true;
}

int64_t check_map_file(const std::string& path, const std::string& shown, MapFileState& map) {
    const int64_t size = verify_map_file(path, map);
    // Any non-positive size becomes 0 after the refusal.
    if (size > 0) return size;
    refuse(with_text("Could not read airport file '%s'.", shown));
    return 0;
}

bool check_sectioned_file(const std::string& path, bool obstacle, SectionedFileState& state) {
    const int result = read_sectioned_file(path, state);
    // Non-negative results count as success; the refusal fills %s with the section reason, not the
    // path.
    if (result >= 0) return true;
    refuse(with_text(obstacle ? "Obstacle File Error - '%s'." : "Overlay File Error - '%s'.",
                     sectioned_reason(result, obstacle)));
    return false;
}
