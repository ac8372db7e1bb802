/*
 * Turns a loader function and the setup choices into a Job, or into a Refusal. prepare copies the
 * unit and settings from the shared model and then runs either the current-way checks or the
 * earlier-generation checks. Any refusal raised while RefusalsKept is in scope is collected in the
 * local Refusal, which is returned when the checks fail. setup_adopt_unit runs later, after the
 * unit's tables are read, and names the backup and the read-configuration file again for that
 * unit.
 */
#include "setup/job_preparation.h"

#include "catalogue/catalogue.h"
#include "catalogue/earlier_generation_files.h"
#include "catalogue/load_preparation.h"
#include "catalogue/parameter_file.h"
#include "catalogue/upload_settings.h"
#include "platform/paths.h"
#include "setup/setup_layout.h"
#include "setup/setup_model.h"
#include "unit/identity.h"
#include "unit/model.h"

namespace {
// An over-long path is refused in a box: Next must not just do nothing.
bool set_parameter_path(Job& job, UploadSetting folder, const std::string& name) {
    const std::string& folder_path = upload_setting(folder);
    const auto path = path_join(folder_path, name);
    // path_join gives no value when the joined path is too long, so the message is built from the
    // joined text by hand.
    if (!path) {
        refuse(path_too_long_message(folder_path + path_separator + name));
        return false;
    }
    job.parameter_file = *path;
    return true;
}

// set_parameter_file_name runs only after the path was accepted.
bool name_read_configuration_file(Job& job, const std::string& name) {
    return set_parameter_path(job, PRM_DIR, name) && set_parameter_file_name(name);
}

// The hass and no-gamma configurations each have a folder of their own; every other function uses
// the parameter folder.
UploadSetting configuration_folder(LoaderFunction f) {
    if (f == LF_HASS_CONFIG) return HAS_DIR;
    if (f == LF_NO_GAMMA_CONFIG) return NGM_DIR;
    return PRM_DIR;
}

// The earlier generation's checks, kept in the job. The page offers the
// terrain file that was checked, typed or picked, next time.
bool earlier_ready(Job& job, const EarlierChoice& choice) {
    // The terrain file is remembered only after the checks pass, and only when they named one.
    if (!earlier_check_next(choice, job.load)) return false;
    if (!job.load.earlier.terrain_data_file.empty()) set_earlier_terrain_data_file(job.load.earlier.terrain_data_file);
    return true;
}

// An earlier-generation unit found on the "Gadget Serial" port takes its
// terrain in the earlier form, through the earlier-generation checks.
bool prepare_current(Job& job, const SetupChoice& choice) {
    const LoaderFunction f = job.function;
    const std::string& text = choice.parameter_file;
    switch (f) {
        case LF_SYSTEM_SOFTWARE:
            if (!prepare_load(f, job.load)) return false;
            // With no question installed the mode is -1, which refuses the load as a cancel does;
            // any other answer goes on.
            job.reset_mode = choice.ask_reset_mode ? choice.ask_reset_mode() : -1;
            return job.reset_mode != -1;
        case LF_TERRAIN:
            if (g_model.earlier_unit_answered) {
                // Only the database box is passed, and it is opened read-only.
                EarlierChoice earlier{f, "", choice.database_file, ""};
                earlier.access = DiskAccess::read_only;
                return earlier_ready(job, earlier);
            }
            return prepare_load(f, job.load);
        case LF_OS_IMAGE:
        case LF_BOOT_IMAGE:
        case LF_AIRPORT:
        case LF_OBSTACLE:
        case LF_OVERLAY: return prepare_load(f, job.load);
        // An empty box falls back to the unit's backup name.
        case LF_READ_CONFIG: return name_read_configuration_file(job, text.empty() ? unit_backup_name() : text);
        case LF_WRITE_CONFIG: return set_parameter_path(job, PRM_DIR, text) && catalogue_found(CAT_PARAMETER_FILES);
        case LF_HASS_CONFIG:
        // An empty name returns false without calling refuse, so the Refusal returned stays as
        // constructed.
        case LF_NO_GAMMA_CONFIG: return !text.empty() && set_parameter_path(job, configuration_folder(f), text);
        case LF_DOWNLOAD_RECORDING:
        case LF_ERASE_RECORDING:
        case LF_BLOCK_TEST: return true;
        // Any function not listed above is refused.
        default: return false;
    }
}

bool prepare_earlier(Job& job, const SetupChoice& choice) {
    // A block test needs no files, so the earlier-generation checks are skipped.
    if (job.function == LF_BLOCK_TEST) return true;
    const EarlierChoice earlier{job.function, choice.system_file, choice.database_file, choice.parameter_file};
    if (!earlier_ready(job, earlier)) return false;
    job.parameter_file = choice.parameter_file;
    return true;
}

// In the current way the backup goes to the catalogue's parameter file path; in the earlier way it
// goes to the chosen parameter file.
void name_backup(Job& job) { job.backup_file = job.current_way ? parameter_file_path() : job.parameter_file; }
}  // namespace

std::variant<Job, Refusal> prepare(LoaderFunction function, const SetupChoice& choice) {
    Job job;
    job.function = function;
    // The unit as the last detection read it, until the waiting stage reads it.
    job.unit = g_model.unit;
    job.model = g_model.remembered_model;
    job.current_way = choice.current_way;
    job.parameter_file_named = choice.parameter_file_named;
    job.settings = {upload_setting(PGM_DIR), upload_setting(FDR_DIR), block_delay()};
    job.earlier_offer = earlier_offer(g_model.start_directory);
    Refusal refusal;
    bool ready = false;
    {
        // The scope closes before the result is examined, so only the refusals raised by the
        // checks are collected.
        const RefusalsKept kept(refusal);
        ready = choice.current_way ? prepare_current(job, choice) : prepare_earlier(job, choice);
    }
    if (!ready) return refusal;
    name_backup(job);
    return job;
}

bool setup_adopt_unit(Job& job) {
    // Only a current-generation unit is adopted; any other unit leaves the job as prepared.
    if (job.unit.unit_generation != current_generation) return true;
    adopt_unit_number(job.unit);
    if (!job.current_way) return true;
    bool adopted = true;
    switch (job.function) {
        case LF_SYSTEM_SOFTWARE:
        case LF_OS_IMAGE:
        case LF_BOOT_IMAGE: adopted = prepare_backup_file(); break;
        case LF_READ_CONFIG:
            // A name the technician gave stays; otherwise the catalogue is scanned again, so the
            // backup name is taken from the unit just read.
            if (job.parameter_file_named) break;
            catalogue_scan(CAT_PARAMETER_FILES, upload_setting(PRM_DIR));
            adopted = name_read_configuration_file(job, unit_backup_name());
            break;
        default: break;
    }
    // This runs even when adoption failed, so the backup follows whatever parameter file the job
    // now names.
    name_backup(job);
    return adopted;
}
