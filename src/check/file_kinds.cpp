/*
 * Adapts each file kind's check to one signature, a path and a PreparedLoad, for the checker's
 * kind table. Most kinds call the same file checks as load preparation. The earlier-generation
 * kinds go through earlier_check_next, read-only, with one file named. The parameter check first
 * runs the uploader's refusal of a missing or empty file, then tests each line a configuration
 * write would send.
 */
#include "check/file_kinds.h"

#include <cstdio>

#include "catalogue/earlier_generation_files.h"
#include "catalogue/file_checks.h"
#include "catalogue/patterns.h"
#include "catalogue/refusal.h"
#include "formats/image.h"
#include "unit/parameter_lines.h"

namespace {
bool earlier_check(LoaderFunction function, const std::string& system_file, const std::string& database_file,
                   PreparedLoad& found) {
    return earlier_check_next({function, system_file, database_file, "", DiskAccess::read_only}, found);
}
}  // namespace

// The file is checked as a program that is not the start-up program, because a lone file has no
// place in a load's order.
bool check_system_program(const std::string& path, PreparedLoad&) { return check_program_file(path, false); }

bool check_os_image(const std::string& path, PreparedLoad&) { return check_image_file(path, IMAGE_OS); }

bool check_boot_image(const std::string& path, PreparedLoad&) { return check_image_file(path, IMAGE_BOOT); }

// The info file names its data file: the same name with the data suffix in
// place of the header suffix.
bool check_terrain_info(const std::string& path, PreparedLoad& found) {
    const std::string& header_suffix = pattern_value(GDAT_HDR_SUFX);
    // An empty suffix pattern is refused too. Every path ends with an empty suffix, so the data
    // name would just be the path with the data suffix appended.
    if (header_suffix.empty() || !path.ends_with(header_suffix)) {
        refuse(with_text("A terrain info file name ends in '%s'.", header_suffix), "htaws-check");
        return false;
    }
    // For example, with header suffix ".hdr" and data suffix ".dat", "t1.hdr" names "t1.dat".
    const std::string data = path.substr(0, path.size() - header_suffix.size()) + pattern_value(GDAT_DAT_SUFX);
    // The terrain phase is read but not kept.
    int phase = 0;
    return check_terrain_files(path, data, phase, found.terrain);
}

bool check_airport_file(const std::string& path, PreparedLoad& found) {
    // The path also serves as the display name. A size of 0 or less fails.
    return check_map_file(path, path, found.map) > 0;
}

bool check_obstacle_file(const std::string& path, PreparedLoad& found) {
    return check_sectioned_file(path, true, found.obstacle);
}

bool check_overlay_file(const std::string& path, PreparedLoad& found) {
    return check_sectioned_file(path, false, found.overlay);
}

bool check_parameter_lines(const std::string& path, PreparedLoad& found) {
    // The uploader's refusals of a missing or empty configuration file.
    if (!earlier_check_next({LF_WRITE_CONFIG, "", "", path, DiskAccess::read_only}, found)) return false;
    std::FILE* file = std::fopen(path.c_str(), "r");
    if (!file) return false;
    std::string first;
    read_parameter_line(file, first);
    // The first line is read only to tell whether the file has a factory header. Rewinding lets
    // for_each_sent_line start again from the top.
    const bool factory = is_factory_header(first);
    std::rewind(file);
    bool valid = true;
    for_each_sent_line(file, factory, [&](std::string_view line) {
        if (const LineFault fault = check_parameter_line(line); fault.rule != 0) {
            report_ignored_line(line, fault);
            valid = false;
        }
        return true;
    });
    std::fclose(file);
    return valid;
}

bool check_earlier_system_file(const std::string& path, PreparedLoad& found) {
    return earlier_check(LF_SYSTEM_SOFTWARE, path, "", found);
}

bool check_earlier_airport_file(const std::string& path, PreparedLoad& found) {
    return earlier_check(LF_AIRPORT, "", path, found);
}

bool check_earlier_terrain_file(const std::string& path, PreparedLoad& found) {
    return earlier_check(LF_TERRAIN, "", path, found);
}
