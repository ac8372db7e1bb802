#pragma once
// The setup page's file work on the earlier-generation link: the files offered
// at entry, and the checks that Next runs on the technician's choice.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/disk_access.h"
#include "catalogue/job.h"
#include "catalogue/loader_function.h"

enum class EarlierFile { system, airport, terrain_data };
// Where the files are looked for: a folder of the top-level directory and a pattern.
struct EarlierPlace {
    std::string_view folder;
    std::string_view pattern;
};
EarlierPlace earlier_place(EarlierFile file);
// The files found there, newest first, joined to their folder.
std::vector<std::string> earlier_candidates(const std::string& top_directory, EarlierFile file);

// Offers the newest "System Files\*.hex", "Airport Files\*.bin" and
// "Terrain Files\*_tdata.bin" of the top-level directory, except where the
// technician has used the file picker of that box during this run.
void earlier_preselect(const std::string& top_directory);
// The technician pressed the system file or the database file picker button.
void mark_system_file_picked();
void mark_database_file_picked();

const std::string& earlier_system_file();
const std::string& earlier_airport_file();
const std::string& earlier_terrain_data_file();
void set_earlier_system_file(const std::string& path);
void set_earlier_airport_file(const std::string& path);
void set_earlier_terrain_data_file(const std::string& path);

// What the page hands to the checks of Next: the function checked on the
// page, the texts of the system file and database boxes, and the parameter
// file path. Read only, a system file is checked without proving the
// parameter file writable.
struct EarlierChoice {
    LoaderFunction function = LF_NONE;
    std::string system_file;
    std::string database_file;
    std::string parameter_file;
    DiskAccess access = DiskAccess::read_write;
};

// What the earlier setup offers now, its newest system file looked for in
// `top_directory` when none is offered.
EarlierOffer earlier_offer(const std::string& top_directory);

// Runs the checks of Next; true when the page may end and hand the function
// over. What they read is kept in `load`: its earlier inputs and what the
// database checks found.
bool earlier_check_next(const EarlierChoice& choice, PreparedLoad& load);

void earlier_generation_reset();
