#pragma once
// The checks of the setup page's Next: a loader function and the files chosen
// for it become a job, or a refusal that says why not. The setup page and a
// run from the command line both prepare their job here.
#include <functional>
#include <string>
#include <variant>

#include "catalogue/job.h"
#include "catalogue/loader_function.h"
#include "catalogue/refusal.h"
#include "setup/reset_mode_dialog.h"

// What the technician chose besides the function.
struct SetupChoice {
    // The page works with the catalogue (the unit's port was found); its
    // catalogue choices are the candidates chosen there.
    bool current_way = false;
    // The texts of the page's file boxes.
    std::string system_file{};
    std::string database_file{};
    std::string parameter_file{};
    // The technician named the parameter file; else it is the unit's own
    // backup, named again once the unit's tables have been read.
    bool parameter_file_named = false;
    // Asks the mode the unit restarts in after a system software load, once
    // its files passed their checks: the reset mode dialog in the wizard, the
    // command line's option in a run without pages. -1 cancels the load.
    std::function<int()> ask_reset_mode = show_reset_mode_dialog;
};

// A system software load also asks for the unit's reset mode; cancelling that
// question is a refusal without a box of its own.
std::variant<Job, Refusal> prepare(LoaderFunction function, const SetupChoice& choice);

// The unit whose tables were just read names the configuration backup and the
// offered parameter file, even when another unit was attached while the job
// was prepared; a name the technician gave stays. False after a refusal box
// (the backup cannot be written, or its path is too long).
bool setup_adopt_unit(Job& job);
