/*
 * Builds one load-history record per transfer. run_record_begins stores the start time and reset
 * count and clears the link's sent files. run_record_ends gathers the unit, function, files, reset
 * mode, outcome and duration, then appends the record to the history under the current directory.
 * The judgement comes from the function set by run_record_judge, else from the wizard's summary.
 */
#include "app/run_record.h"

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "app/function_names.h"
#include "app/run_summary.h"
#include "app/job_run.h"
#include "catalogue/catalogue.h"
#include "catalogue/job.h"
#include "catalogue/version_select.h"
#include "link/commands.h"
#include "link/connection.h"
#include "link/serial.h"
#include "output/log.h"
#include "output/status_shown.h"
#include "platform/clock.h"
#include "platform/process.h"
#include "platform/window.h"
#include "records/history_file.h"
#include "records/record_time.h"
#include "unit/identity.h"
#include "unit/model.h"

namespace {
struct RunStart {
    std::time_t at = 0;
    uint64_t at_ms = 0;
    unsigned resets_sent = 0;
};
RunStart g_start;
RunJudgement (*g_judge)() = nullptr;

RunJudgement wizard_judgement() { return {summary_completed(), summary_final_line()}; }

const char* outcome_of(const Link& link, const RunJudgement& judgement) {
    // A cancellation outranks the judgement, so a cancelled run is never recorded as completed or
    // failed.
    if (link.procedure_cancelled || end_request() != 0) return "cancelled";
    return judgement.completed ? "completed" : "failed";
}

bool loads_files(LoaderFunction f) {
    return f == LF_SYSTEM_SOFTWARE || f == LF_OS_IMAGE || f == LF_BOOT_IMAGE || f == LF_TERRAIN ||
           f == LF_TERRAIN_DATA || f == LF_AIRPORT || f == LF_OBSTACLE || f == LF_OVERLAY;
}

// The files sent with their checksums, then the prepared files the load did
// not send (or sends without a checksum of its own).
std::vector<RecordedFile> files_of(const Link& link, LoaderFunction function, const Job& job) {
    std::vector<RecordedFile> files = link.files_sent;
    if (!loads_files(function)) return files;
    for (const std::string& path : job.load.files) {
        // A prepared file already recorded as sent is kept once, with its checksum.
        if (std::any_of(files.begin(), files.end(), [&](const RecordedFile& f) { return f.path == path; })) continue;
        std::error_code ec;
        const auto size = std::filesystem::file_size(path, ec);
        // A size that cannot be read is recorded as zero, with no checksum.
        files.push_back({path, ec ? 0 : uint64_t(size), std::nullopt});
    }
    return files;
}

std::string reset_mode_name(const Link& link) {
    static const char* const names[] = {"flt", "mnx", "fct"};
    const int mode = link.last_reset_mode;
    // "none" unless a reset was sent since the run began; e.g. resets_sent 4 at the start and 5
    // now, with mode 1, gives "mnx".
    if (link.resets_sent == g_start.resets_sent || mode < 0 || mode > 2) return "none";
    return names[mode];
}

std::string top_directory() {
    std::error_code ec;
    const std::filesystem::path here = std::filesystem::current_path(ec);
    // An unreadable current directory gives an empty top directory.
    return ec ? std::string() : here.string();
}
}  // namespace

void run_record_judge(RunJudgement (*judge)()) { g_judge = judge; }

void run_record_begins(Link& link) {
    g_start = {std::time(nullptr), now_ms(), link.resets_sent};
    link.files_sent.clear();
}

void run_record_ends(const Link& link, LoaderFunction function, const Job& job) {
    const RunJudgement judgement = g_judge ? g_judge() : wizard_judgement();
    LoadRecord record;
    record.utc = iso_utc(g_start.at);
    record.local = iso_local(g_start.at);
    record.uploader = version_text(VersionItem::product_version);
    record.port = link.port_name;
    // Unit number and hardware identifier stay unset when unknown; the identifier also needs a
    // valid P table.
    if (const uint32_t number = unit_number_or_none(job.unit); number != unit_number_none) record.unit_number = number;
    if (job.unit.tables.p_table.valid) record.hardware_id = job.unit.unit_hardware_id;
    record.model = g_model.remembered_model;
    record.function = batch_function_name(function);
    if (const auto kind = catalogue_of_function(function); kind && loads_files(function))
        record.version = catalogue_display(*kind);
    record.files = files_of(link, function, job);
    record.reset_mode = reset_mode_name(link);
    record.outcome = outcome_of(link, judgement);
    record.message = judgement.message;
    record.duration_ms = now_ms() - g_start.at_ms;
    std::string error;
    const std::string top = top_directory();
    // A failed append is shown in the status with the history path and the error; run_record_ends
    // returns either way.
    if (append_history_record(top, record, error)) return;
    status_show(formatted("The load history %s could not be written: %s\r\n", history_path(top).c_str(),
                          error.c_str()));
}
