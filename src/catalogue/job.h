#pragma once
// What the setup page's Next decided for one run of a loader function: the
// function, the files it prepared, the parameter file, the reset mode; and
// the unit the waiting stage read for it. The procedure is handed it.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "catalogue/loader_function.h"
#include "catalogue/upload_settings.h"
#include "formats/map_file.h"
#include "formats/sectioned_file.h"
#include "formats/terrain_file.h"
#include "unit/identity.h"

// The files the earlier generation's setup offers, for a job whose unit turns
// out to be an earlier one after it was prepared on the current way.
struct EarlierOffer {
    std::string system_file;
    std::string airport_file;
    std::string terrain_data_file;
    // Where the newest system file is looked for when none is offered.
    std::string top_directory;
};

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

// The chosen candidate's files, named, opened and checked.
struct PreparedLoad {
    // The kind's ready flag as the preparation left it; a load checks it
    // before each file and sends nothing more once it is cleared.
    bool ready = false;
    Candidate candidate;
    // In checking order (see load_files).
    std::vector<std::string> files;
    // The update payload companions of system software: present when they
    // exist and passed their payload check.
    bool update_execs_present = false;
    bool update_data_present = false;
    std::string update_execs_path;
    std::string update_data_path;
    // The data section length of an airport file.
    int64_t database_size = 0;
    // 1 while the terrain header file is read, 0 after.
    int terrain_phase = 0;
    // What the file checks found in the databases, for the check against the
    // unit and the load: the chosen database's kind is the one that counts.
    MapFileState map;  // airport / navigation
    SectionedFileState obstacle;
    SectionedFileState overlay;
    TerrainFiles terrain;
    // What the earlier generation's checks read, for its loads.
    EarlierInputs earlier;
};

// What the upload settings gave the job when it was prepared: the folders
// its procedure reads and writes, and the image loads' pause between blocks.
struct JobSettings {
    std::string program_folder;     // the block test file, SCRC32 files
    std::string recordings_folder;  // flight data recordings
    int block_delay = default_block_delay;
};

struct Job {
    LoaderFunction function = LF_NONE;
    // The setup page worked with the catalogue (the unit's port was found).
    bool current_way = false;
    PreparedLoad load;
    // The file the configuration functions read into or write from.
    std::string parameter_file;
    // The technician named it; else it is the unit's own backup, named again
    // once the unit's tables have been read.
    bool parameter_file_named = false;
    // The file a software load backs the configuration up to: on the earlier
    // way the parameter file the technician named; on the current way this
    // unit's own parameter file, which the preparation proved writable.
    std::string backup_file;
    // The mode the unit restarts in after a system software load: -1 none,
    // 0 flight, 1 maintenance, 2 factory.
    int reset_mode = -1;
    JobSettings settings;
    // What the earlier generation's setup offered, should the unit be one.
    EarlierOffer earlier_offer;
    // The unit's identity and tables, as the waiting stage read them.
    UnitIdentity unit;
    // The model text the last detection before the job named: empty or the
    // served model (a configuration file must be for it).
    std::string model;
};
