/*
 * Carries out the command line. It parses the arguments, then starts the wizard, prints help,
 * lists candidates, reports status or history, or runs one function on one unit or on a fleet.
 * Before a run it checks that the top-level directory holds at least one expected folder. A single
 * run installs the output, outcome, status echo, box answers and run-record judgement, then hands
 * the program its stages, then removes them in reverse order. The stages reach the options and job
 * only through g_run. Exit codes are 0 for success, 1 for a failed run or internal fault, and 2
 * for a usage error.
 */
#include "app/batch/batch_run.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <iostream>
#include <system_error>

#include "app/batch/batch_history.h"
#include "app/batch/batch_outcome.h"
#include "app/batch/batch_output.h"
#include "app/batch/batch_policy.h"
#include "app/batch/batch_report.h"
#include "app/batch/batch_setup.h"
#include "app/batch/batch_stages.h"
#include "app/fleet/fleet_run.h"
#include "app/page_loop.h"
#include "app/preflight/status_command.h"
#include "app/program_fault.h"
#include "app/run_record.h"
#include "app/startup.h"
#include "catalogue/catalogue.h"
#include "catalogue/setup_entry.h"
#include "catalogue/upload_settings.h"
#include "catalogue/version_select.h"
#include "link/serial.h"
#include "output/status.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/window.h"
#include "unit/model.h"

namespace {
void echo_status(std::string_view text) {
    // Each status line is printed and also recorded in the run's outcome.
    batch_output_line(text);
    batch_outcome_status(text);
}

// The run record judges the run by the batch outcome: whether it succeeded, and its final message.
RunJudgement batch_judgement() { return {batch_succeeded(), batch_final_message()}; }

// The run's options and the job prepared from them, for the stages the
// start-up runs.
struct BatchRun {
    BatchOptions options;
    Job job;
};
// The stage is passed as a template argument with no context, so the options and job reach it
// through this global, which is set before the program starts.
BatchRun g_run;

void run_batch_stages(Link& link) {
    // The page loop runs only when batch_prepare succeeds; otherwise the stage ends at once.
    if (batch_prepare(g_run.options, link, g_run.job)) run_page_loop_after_setup(link, g_run.job, {batch_waiting, batch_transfer});
}

int usage_error(const std::string& error) {
    std::fprintf(stderr, "htaws-uploader: %s\nTry 'htaws-uploader --help'.\n", error.c_str());
    return 2;
}

// A run's top-level directory holds at least one of the folders its settings
// name (the nine default folders, or those of its "upload.cfg"): a run
// elsewhere would make them all, empty, and load nothing. Empty when it
// does, else what was looked for.
std::string missing_folders(const std::string& top) {
    constexpr UploadSetting folders[] = {PGM_DIR, TRN_DIR, APT_DIR, OBS_DIR, OVL_DIR,
                                         PRM_DIR, HAS_DIR, NGM_DIR, FDR_DIR};
    // The settings are cleared, read from the directory's upload.cfg and completed read-only, so
    // the check creates no folder; they are reset afterwards.
    upload_settings_clear();
    read_upload_config(top);
    apply_upload_defaults(top, DiskAccess::read_only);
    std::string looked_for;
    bool found = false;
    for (UploadSetting folder : folders) {
        // Every folder is still added to the text, so the error names all nine.
        found = found || folder_exists(upload_setting(folder));
        looked_for += "\n  " + upload_setting(folder);
    }
    upload_settings_reset();
    return found ? std::string() : looked_for;
}

std::optional<CatalogueKind> offered_catalogue(LoaderFunction f) {
    // The two special configuration functions have catalogues of their own; the rest map through
    // catalogue_of_function.
    if (f == LF_HASS_CONFIG) return CAT_HASS;
    if (f == LF_NO_GAMMA_CONFIG) return CAT_NO_GAMMA;
    return catalogue_of_function(f);
}
}  // namespace

int run_batch(const BatchOptions& options, std::FILE* lines, std::ostream& json_out,
              int (*program)(Link&, const RunStages&, const RunPlace&)) {
    // The progress line is redrawn in place only when the lines go to a terminal.
    batch_output_start(lines, stream_is_terminal(lines));
    batch_outcome_reset();
    g_status.screen_echo = echo_status;
    Link link;
    link.only_port = options.port;
    batch_policy_start(options);
    g_run = BatchRun{options, Job{}};
    run_record_judge(batch_judgement);
    // The first RunPlace value is true only when this is not a fleet member's run, that is, when
    // no member log was given.
    program(link, {batch_splash, pages_guarded<run_batch_stages>}, RunPlace{options.member_log.empty(), options.member_log});
    run_record_judge(nullptr);
    batch_policy_stop();
    g_status.screen_echo = nullptr;
    // A request to end is recorded as a failure with "Cancelled" before the final line is printed.
    if (end_request() != 0) batch_outcome_fail("Cancelled");
    batch_output_final(batch_final_message());
    // A unit left with its flight functions stopped is the last thing said.
    if (!farewell_warning().empty()) batch_output_final(farewell_warning());
    if (options.json) {
        // Without a job the unit read last is the one the detection saw.
        const UnitIdentity& unit = g_run.job.function == LF_NONE ? g_model.unit : g_run.job.unit;
        write_batch_json(options.function, batch_files(options.function, g_run.job), unit, json_out);
    }
    // A usage error recorded during the run takes exit code 2 over the plain failure code 1.
    if (batch_outcome().usage_error) return 2;
    return batch_succeeded() ? 0 : 1;
}

void list_candidates(const BatchOptions& options, std::ostream& out) {
    // The policy stays installed while the catalogue is read, so any box it raises is printed and
    // answered by the options.
    batch_policy_start(options);
    catalogue_read_only_entry(std::filesystem::current_path().string());
    batch_policy_stop();
    for (const BatchFunctionName& n : batch_function_names()) {
        out << n.name << ": ";
        const auto kind = offered_catalogue(n.function);
        if (!kind)
            out << "(no file)";
        else if (n.function == LF_READ_CONFIG)
            out << "(a file named after the unit)";
        else if (!catalogue_found(*kind))
            out << "(none found)";
        else
            out << catalogue_display(*kind);
        out << "\n";
    }
}

namespace {
int run_command_line(std::span<const std::string_view> args) {
    const ParsedCommandLine parsed = parse_batch_command_line(args);
    if (!parsed.options) return usage_error(parsed.error);
    const BatchOptions& options = *parsed.options;
    // The wizard and help are handled before any change of directory.
    if (options.command == BatchCommand::wizard) {
        Link link;
        return run_uploader(link, {DoSplash, pages_guarded<run_page_loop>});
    }
    if (options.command == BatchCommand::help) {
        std::cout << batch_usage();
        return 0;
    }
    if (!options.top.empty()) {
        std::error_code ec;
        std::filesystem::current_path(options.top, ec);
        if (ec) return usage_error("cannot use '" + options.top + "' as the top-level directory: " + ec.message());
    }
    if (options.command == BatchCommand::list) {
        list_candidates(options, std::cout);
        return 0;
    }
    if (options.command == BatchCommand::status) {
        // Status gets an empty top when none was given, otherwise the absolute path it now runs
        // in.
        const std::string top = options.top.empty() ? std::string() : std::filesystem::current_path().string();
        return run_status(top, options.port, options.json, std::cout, std::cerr);
    }
    const std::string top = std::filesystem::current_path().string();
    if (options.command == BatchCommand::history) return print_history(options, top, std::cout, std::cerr);
    // The folder check guards only the runs; history skips it.
    if (const std::string missing = missing_folders(top); !missing.empty())
        return usage_error("'" + top + "' is not a top-level directory: it holds none of these folders:" + missing);
    // With --json standard output carries the object alone.
    if (runs_fleet(options)) return run_fleet(options, top, options.json ? stderr : stdout, std::cout);
    return run_batch(options, options.json ? stderr : stdout, std::cout);
}
}  // namespace

int run_from_command_line(std::span<const std::string_view> args) {
    // What escapes the guarded pages came after the exit sequence or before
    // any unit was touched: the program ends as failed, with the fault's text.
    try {
        // Any exception that escapes is caught here, its text is printed, and the program exits
        // with 1.
        return run_command_line(args);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "htaws-uploader: internal fault: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "htaws-uploader: internal fault\n");
    }
    return 1;
}
