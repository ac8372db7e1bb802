#include "catalogue/load_preparation.h"

#include <string_view>

#include "catalogue/catalogue.h"
#include "catalogue/candidate_names.h"
#include "catalogue/file_checks.h"
#include "catalogue/load_files.h"
#include "catalogue/parameter_file.h"
#include "catalogue/refusal.h"
#include "catalogue/version_select.h"
#include "formats/image.h"
#include "formats/map_file.h"
#include "formats/sectioned_file.h"
#include "formats/terrain_file.h"
#include "output/log.h"
#include "platform/paths.h"

namespace {
std::string_view empty_message(CatalogueKind kind) {
    switch (kind) {
        case CAT_SYSTEM_SOFTWARE: return "No loadable programs found in: '%s'.";
        case CAT_OS_IMAGES: return "No loadable OS Images found in: '%s'.";
        case CAT_BOOT_PROGRAM: return "No loadable boot program found in: '%s'.";
        case CAT_TERRAIN: return "No loadable terrain found in: '%s'.";
        case CAT_AIRPORT: return "No loadable nav files found in: '%s'.";
        case CAT_OBSTACLE: return "No loadable obstacles found in: '%s'.";
        default: return "No loadable overlays found in: '%s'.";
    }
}

// The chosen candidate's files, or false after the refusal.
bool name_chosen_files(CatalogueKind kind, PreparedLoad& into) {
    if (!catalogue_found(kind)) {
        refuse(with_text(empty_message(kind), upload_setting(kind_rules(kind).folder)));
        set_catalogue_ready(kind, false);
        return false;
    }
    into.candidate = catalogue_candidate(kind, catalogue_chosen(kind));
    LoadFiles files = load_files(kind, into.candidate);
    if (!files.too_long.empty()) {
        refuse(files.too_long);
        return false;
    }
    into.files = std::move(files.paths);
    return true;
}
}  // namespace

// The backup that the software loads make of the configuration goes to this
// unit's own parameter file, which must be writable; an existing backup is
// left as it is until the new configuration has been read completely.
bool prepare_backup_file() {
    catalogue_scan(CAT_PARAMETER_FILES, upload_setting(PRM_DIR));
    const std::string name = unit_backup_name();
    if (!set_parameter_file_name(name)) {
        refuse(path_too_long_message(upload_setting(PRM_DIR) + path_separator + name));
        return false;
    }
    if (!prove_writable(parameter_file_path())) {
        refuse(with_text("Could not create '%s'.", parameter_file_path()));
        return false;
    }
    return true;
}

namespace {
// A companion is optional: missing or with a bad header it is silently
// absent; with a bad payload the technician is warned at once (the load goes
// on without it) and it is not loaded.
void check_companion(std::string_view prefix, const std::string& version, bool& present, std::string& path) {
    present = false;
    path.clear();
    LoadFiles file = companion_file(std::string(prefix), version);
    OpenImage image;
    if (file.paths.empty() || !image_open(file.paths[0], IMAGE_UPDATE_PAYLOAD, image)) return;
    if (!image_check_payload_crc(image)) {
        const std::string text = "WARNING : '" + std::string(prefix) + version + "' payload CRC failed. Will not load.";
        log_write(text);
        message_box(text, "CRC FAILED", BoxButtons::ok, BoxIcon::warning);
        return;
    }
    present = true;
    path = std::move(file.paths[0]);
}

// In the order of load_files: main, I/O, start-up program.
constexpr std::size_t start_up_index = 2;

// The checker reads only: proving the backup writable would write to the disk.
bool backup_ready(DiskAccess access) { return access == DiskAccess::read_only || prepare_backup_file(); }

bool prepare_system_software(PreparedLoad& load, DiskAccess access) {
    if (!name_chosen_files(CAT_SYSTEM_SOFTWARE, load) || !backup_ready(access)) return false;
    for (std::size_t i = 0; i < load.files.size(); ++i)
        if (!check_program_file(load.files[i], i == start_up_index)) return false;
    const std::string& version = load.candidate.version;
    check_companion("update_execs_", version, load.update_execs_present, load.update_execs_path);
    check_companion("update_data_", version, load.update_data_present, load.update_data_path);
    return true;
}

bool prepare_images(CatalogueKind kind, uint32_t image_type, PreparedLoad& load, DiskAccess access) {
    if (!name_chosen_files(kind, load) || !backup_ready(access)) return false;
    for (const std::string& path : load.files)
        if (!check_image_file(path, image_type)) return false;
    return true;
}

bool prepare_terrain(PreparedLoad& load) {
    return name_chosen_files(CAT_TERRAIN, load) && check_terrain_files(load.files[0], load.files[1], load.terrain_phase, load.terrain);
}

bool prepare_airport(PreparedLoad& load) {
    if (!name_chosen_files(CAT_AIRPORT, load)) return false;
    const int64_t size = check_map_file(load.files[0], catalogue_display(CAT_AIRPORT), load.map);
    if (size <= 0) return false;
    load.database_size = size;
    return true;
}

bool prepare_sectioned(CatalogueKind kind, PreparedLoad& load) {
    return name_chosen_files(kind, load) && check_sectioned_file(load.files[0], kind == CAT_OBSTACLE, kind == CAT_OBSTACLE ? load.obstacle : load.overlay);
}

bool run_preparation(LoaderFunction function, PreparedLoad& load, DiskAccess access) {
    switch (function) {
        case LF_SYSTEM_SOFTWARE: return prepare_system_software(load, access);
        case LF_OS_IMAGE: return prepare_images(CAT_OS_IMAGES, IMAGE_OS, load, access);
        case LF_BOOT_IMAGE: return prepare_images(CAT_BOOT_PROGRAM, IMAGE_BOOT, load, access);
        case LF_TERRAIN: return prepare_terrain(load);
        case LF_AIRPORT: return prepare_airport(load);
        case LF_OBSTACLE:
        case LF_OVERLAY: return prepare_sectioned(*catalogue_of_function(function), load);
        default: return false;
    }
}
}  // namespace

bool prepare_load(LoaderFunction function, PreparedLoad& into, DiskAccess access) {
    const auto kind = catalogue_of_function(function);
    if (!kind || *kind == CAT_PARAMETER_FILES) return false;
    into = PreparedLoad{};
    const bool ready = run_preparation(function, into, access);
    into.ready = ready;
    // A failed system software or boot program stays refused until the page
    // is entered again; the other kinds keep their flag unless their list is empty.
    if (ready || *kind == CAT_SYSTEM_SOFTWARE || *kind == CAT_BOOT_PROGRAM) set_catalogue_ready(*kind, ready);
    return ready;
}

