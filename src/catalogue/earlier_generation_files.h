#pragma once
// The setup page's file work on the earlier-generation link: the files offered
// at entry, and the checks that Next runs on the technician's choice.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/disk_access.h"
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

// The files the earlier generation's setup offers, for a job whose unit turns
// out to be an earlier one after it was prepared on the current way.
struct EarlierOffer {
    std::string system_file;
    std::string airport_file;
    std::string terrain_data_file;
    // Where the newest system file is looked for when none is offered.
    std::string top_directory;
};
EarlierOffer earlier_offer(const std::string& top_directory);

// What the checks of Next read for the earlier generation's loads.
struct EarlierInputs {
    // The ".hex" system image (see system_file_reader) and its file.
    std::vector<uint8_t> system_image;
    std::string system_file;
    // The airport file's map data section, its length and its file.
    std::shared_ptr<const uint8_t[]> airport_data;
    int64_t airport_size = 0;
    std::string airport_file;
    // The terrain header file named after the data file, and the data file
    // the data phase sends: the one checked, typed or picked.
    std::string terrain_header_file;
    std::string terrain_data_file;
};

// Runs the checks of Next; true when the page may end and hand the function
// over. What they read is kept in `inputs`.
bool earlier_check_next(const EarlierChoice& choice, EarlierInputs& inputs);

void earlier_generation_reset();
