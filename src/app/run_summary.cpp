/*
 * Collects what a run did for the report printed when it ends. summary_start stamps the start time
 * and empties the single g_summary, so it must come first. summary_status is fed each status line
 * and keeps the latest line and any line that marked completion. summary_transfer_begins and
 * summary_transfer_ended bracket each transfer; the second appends a FunctionRun with its last
 * line and the files it touched. summary_text then renders every run and the ending; a file counts
 * as saved only if its write time is at or after the start stamp.
 */
#include "app/run_summary.h"

#include <chrono>
#include <filesystem>
#include <system_error>
#include <vector>

#include "app/completion.h"
#include "catalogue/job.h"
#include "catalogue/upload_settings.h"
#include "setup/setup_layout.h"
#include "setup/setup_page.h"

namespace {
namespace fs = std::filesystem;

// saved is true for a file the run wrote (printed as "saved") and false for one the job only
// loaded (printed as "loaded").
struct FileDone {
    std::string path;
    bool saved;
};

struct FunctionRun {
    LoaderFunction function;
    std::string last_line;
    std::vector<FileDone> files;
};

struct Summary {
    fs::file_time_type started{};
    std::string last_line;
    bool completed = false;  // the transfer's function completed
    std::string completion;  // the line that said so
    std::vector<FunctionRun> runs;
};
// The one summary of the program's run: each function below reads or rewrites it, and
// summary_start replaces it whole.
Summary g_summary;

// A file the run wrote, not one that was there before it.
bool written_this_run(const std::string& path) {
    std::error_code ec;
    const auto written = fs::last_write_time(path, ec);
    // A missing or unreadable file gives an error and so counts as not written; a write time equal
    // to the start counts as this run's.
    return !ec && written >= g_summary.started;
}

std::string label_of(LoaderFunction function) {
    // Terrain data has no radio button of its own, so it takes the terrain button's text; a
    // function with no radio falls back to "Block test" or, for example, "Function 7".
    const LoaderFunction shown = function == LF_TERRAIN_DATA ? LF_TERRAIN : function;
    for (const ControlDecl& c : setup_page_layout().controls)
        if (c.id == shown && c.kind == ControlKind::radio) return std::string(c.text);
    return function == LF_BLOCK_TEST ? "Block test" : "Function " + std::to_string(function);
}

// The recordings of this run in the recordings folder.
std::vector<FileDone> recordings() {
    std::vector<FileDone> files;
    std::error_code ec;
    // Any directory error ends the scan quietly, keeping only the recordings found so far; an
    // unreadable folder gives none.
    for (fs::directory_iterator it(upload_setting(FDR_DIR), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.starts_with("REC_") && name.ends_with(".dat") && written_this_run(it->path().string()))
            files.push_back({it->path().string(), true});
    }
    return files;
}

std::vector<FileDone> files_of(LoaderFunction function, const Job& job) {
    switch (function) {
        case LF_READ_CONFIG:
            // A read counts only if the parameter file was written after the run began, so a file
            // left from earlier is not reported as saved.
            return written_this_run(job.parameter_file) ? std::vector<FileDone>{{job.parameter_file, true}}
                                                        : std::vector<FileDone>{};
        case LF_WRITE_CONFIG:
        case LF_HASS_CONFIG:
        case LF_NO_GAMMA_CONFIG: return {{job.parameter_file, false}};
        case LF_DOWNLOAD_RECORDING: return recordings();
        case LF_ERASE_RECORDING:
        case LF_BLOCK_TEST: return {};
        default: break;
    }
    // The loads: a software load lists its backup first, and only if written this run, then each
    // of the job's load files as loaded.
    std::vector<FileDone> files;
    const bool software = function == LF_SYSTEM_SOFTWARE || function == LF_OS_IMAGE || function == LF_BOOT_IMAGE;
    if (software && written_this_run(job.backup_file)) files.push_back({job.backup_file, true});
    for (const std::string& path : job.load.files) files.push_back({path, false});
    return files;
}

std::string trimmed(std::string_view text) {
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == ' ')) text.remove_suffix(1);
    return std::string(text);
}
}  // namespace

void summary_start() { g_summary = Summary{fs::file_time_type::clock::now(), {}, false, {}, {}}; }

// The note that the setup page comes back follows the function's own last line.
void summary_status(std::string_view text) {
    std::string line = trimmed(text);
    // Dropping the note that the setup page comes back keeps the function's own line as last_line.
    if (line.empty() || line.find("Setup dialog momentarily") != std::string::npos) return;
    std::string completion;
    // marks_completion sees the new line and the one before it; once set, completed stays true
    // until summary_transfer_begins.
    if (marks_completion(line, g_summary.last_line, completion)) {
        g_summary.completed = true;
        g_summary.completion = std::move(completion);
    }
    g_summary.last_line = std::move(line);
}

void summary_transfer_begins() {
    g_summary.last_line.clear();
    // The old completion text is kept but is ignored while completed is false.
    g_summary.completed = false;
}

const std::string& summary_final_line() {
    // Example: completion "Load complete" followed by a closing "** Done" returns "Load complete";
    // a last line without the "** " prefix is returned as it stands.
    return g_summary.completed && g_summary.last_line != g_summary.completion && g_summary.last_line.starts_with("** ")
               ? g_summary.completion
               : g_summary.last_line;
}
bool summary_completed() { return g_summary.completed; }

void summary_transfer_ended(LoaderFunction function, const Job& job) {
    // last_line is copied here, so the next transfer's clear leaves this run's line intact.
    g_summary.runs.push_back({function, g_summary.last_line, files_of(function, job)});
}

std::string summary_text(const SummaryEnding& ending) {
    static const char* const modes[] = {"FLT Mode", "MNX Mode", "FCT Mode"};
    std::string text = "HTAWS uploader: what this run did\n";
    if (g_summary.runs.empty()) text += "  No function was run on the unit.\n";
    for (const FunctionRun& run : g_summary.runs) {
        text += "  " + label_of(run.function) + ": " +
                (run.last_line.empty() ? std::string("nothing was shown") : run.last_line) + "\n";
        for (const FileDone& f : run.files) text += std::string(f.saved ? "    saved  " : "    loaded ") + f.path + "\n";
    }
    // A value of -1, or any mode outside 0..2, prints no restart line.
    if (ending.reset_mode >= 0 && ending.reset_mode <= 2)
        text += std::string("The unit was told to restart in ") + modes[ending.reset_mode] + ".\n";
    if (ending.end_signal != 0) text += "The program was asked to end (signal " + std::to_string(ending.end_signal) + ").\n";
    text += ending.log_opened ? "Log: " + ending.log_path + "\n"
                              : "Log: none (" + ending.log_path + " could not be opened)\n";
    return text;
}
