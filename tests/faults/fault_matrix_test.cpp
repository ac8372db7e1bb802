// Every loader function against every way a unit or a cable fails. Each cell
// first runs the function clean (it must complete, the unit without an
// anomaly), then again with the fault injected as the transfer page opens,
// and asserts on the ending: within its bound of virtual time after the unit
// last said or heard anything, no claim of success after a failure, the
// configuration backup either absent or byte for byte what the unit holds,
// and no file of the technician's changed. With HTAWS_FAULT_REPORT set the
// cells are printed as a table at the end (tools/fault-report).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/page_layouts.h"
#include "app/startup.h"
#include "app/wizard_fixture.h"
#include "catalogue/parameter_file.h"
#include "faults/fault_columns.h"
#include "faults/fault_rows.h"
#include "output/transfer_display.h"
#include "platform/clock.h"
#include "records/history_file.h"
#include "setup/setup_layout.h"
#include "support/text_checks.h"
#include "support/scripted_pages.h"
#include "support/scripted_window.h"

namespace {
namespace fs = std::filesystem;

// The unit's transcript with each event's virtual time, runs of the same event folded.
std::string timed_transcript(const SimUnit& unit) {
    std::string text, last;
    int repeats = 0;
    for (const SimEvent& e : unit.transcript()) {
        const std::string line = std::string(1, sim_event_mark(e.kind)) + " " + e.text;
        if (line == last && ++repeats) continue;
        if (repeats) text += "  (" + std::to_string(repeats) + " more)\n";
        repeats = 0;
        last = line;
        text += std::to_string(e.at_ms) + " " + line + "\n";
    }
    if (repeats) text += "  (" + std::to_string(repeats) + " more)\n";
    return text;
}

struct Cell {
    std::size_t row;
    FaultColumn column;
};

void PrintTo(const Cell& cell, std::ostream* out) { *out << fault_rows()[cell.row].name << " / " << cell.column.name; }

std::vector<Cell> all_cells() {
    std::vector<Cell> cells;
    for (std::size_t r = 0; r < fault_rows().size(); ++r)
        for (const FaultColumn& c : fault_columns(fault_rows()[r])) cells.push_back({r, c});
    return cells;
}

std::string cell_name(const ::testing::TestParamInfo<Cell>& info) {
    std::string name = std::string(fault_rows()[info.param.row].name) + "__" + info.param.column.name;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

// A technician who answers every "Try again?" with No, confirms what is
// asked otherwise, leaves the setup page and closes any page left open.
int answer(const RecordedBox& box) {
    switch (box.buttons) {
        case BoxButtons::yes_no:
        case BoxButtons::yes_no_cancel: return has(box.text, "Try again") ? BOX_NO : BOX_YES;
        case BoxButtons::retry_cancel: return BOX_CANCEL;
        case BoxButtons::abort_retry_ignore: return BOX_ABORT;
        default: return BOX_OK;
    }
}

// The transfer page is closed once its procedure has run and left it open;
// other pages work on their timers until they are stuck, then are cancelled.
std::optional<TechAction> when_idle(int template_id, bool stuck) {
    if (template_id == SETUP_PAGE) return tech::click(ID_SETUP_EXIT);
    if (template_id == TRANSFER_PAGE && !page_control(TRANSFER_PAGE, ID_STATUS_BOX).text.empty()) return tech::escape();
    if (stuck) return tech::escape();
    return std::nullopt;
}

// The technician's files: everything under the top-level directory but the
// log, the backup, the recordings, the load history and the staging file the
// program writes.
std::map<std::string, std::string> technician_files(const std::string& top, const std::string& backup) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(top)) {
        if (!entry.is_regular_file()) continue;
        const std::string path = entry.path().string();
        const std::string name = entry.path().filename().string();
        if (name == "Loader.LOG" || name == "temp.dat" || path == backup || has(path, "Recording Files") ||
            has(path, "Load Records") || entry.path().extension() == ".part")
            continue;
        files[path] = read_whole_file(path);
    }
    return files;
}

// Cells whose fault is known and not yet mended, with what goes wrong; a
// known cell that comes out right fails, so the list cannot go stale.
const char* known_fault(const std::string& row, const std::string& column) {
    static const std::map<std::string, const char*> known = {
    };
    const auto found = known.find(row + " / " + column);
    return found == known.end() ? nullptr : found->second;
}

// The lines of the transfer page's status box, as the technician last saw it.
std::set<std::string> status_lines() {
    std::set<std::string> lines;
    const std::string text = page_control(TRANSFER_PAGE, ID_STATUS_BOX).text;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find_first_of("\r\n", start)) != std::string::npos; start = end + 1)
        if (end > start) lines.insert(text.substr(start, end - start));
    if (start < text.size()) lines.insert(text.substr(start));
    return lines;
}

struct RunRecord {
    bool transfer_ran = false;
    TransferSpan span;
    uint64_t transfer_start_ms = 0;
    uint64_t transfer_end_ms = 0;
    uint64_t last_unit_event_ms = 0;  // the unit's last word or byte up to the transfer's end
    std::string shown;                // the log written during the run
    std::string backup_path;
    std::size_t boxes = 0;            // message boxes shown
    std::string waiting_reason;       // the waiting page's text, when it ended with one of its own
    std::set<std::string> status;     // the transfer page's status lines
};

// What the technician was told of a failure: a box, the waiting page's reason
// for stopping where it did, or a status line no clean run shows. A loader
// that quietly stops shows none of these.
bool failure_shown(const RunRecord& faulty, const RunRecord& clean) {
    if (faulty.boxes > 0 || !faulty.waiting_reason.empty()) return true;
    for (const std::string& line : faulty.status)
        if (!clean.status.contains(line)) return true;
    return false;
}

struct CellReport {
    std::string row, column, outcome;
    uint64_t ms;
    std::string bound;
};
std::vector<CellReport> g_reports;

class FaultReport : public ::testing::Environment {
public:
    void TearDown() override {
        if (!std::getenv("HTAWS_FAULT_REPORT")) return;
        std::printf("\n%-20s  %-30s  %-32s  %9s  %s\n", "function", "fault", "outcome", "ms to end", "bound");
        for (const CellReport& r : g_reports)
            std::printf("%-20s  %-30s  %-32s  %9llu  %s\n", r.row.c_str(), r.column.c_str(), r.outcome.c_str(),
                        static_cast<unsigned long long>(r.ms), r.bound.c_str());
    }
};
const auto* const g_report_environment = ::testing::AddGlobalTestEnvironment(new FaultReport);
}  // namespace

class FaultMatrix : public WizardTest, public ::testing::WithParamInterface<Cell> {
protected:
    RunRecord run(const FunctionRow& row, const FaultColumn* fault, TransferSpan clean) {
        RunRecord record;
        const std::size_t log_before = log_text().size();
        SimConfig config;
        row.prepare(dir, config);
        if (fault && fault->from_start) fault->apply(config, clean);
        SimUnit& sim = attach_unit(config);
        if (row.choose) row.choose(row.function);
        script_answer_unexpected(answer);
        script_when_idle(when_idle);
        script_on_page([&record, &sim, &row, fault, clean](int page, bool opening) {
            if (page != TRANSFER_PAGE) return;
            if (!opening) return void(record.span.bytes = sim.bytes_received() - record.span.start - row.trailing_bytes);
            if (record.transfer_ran) return;
            record.transfer_ran = true;
            record.transfer_start_ms = now_ms();
            record.span.start = sim.bytes_received();
            if (!fault || fault->from_start) return;
            if (!fault->word.empty()) return void(sim.config().faults.unanswered.insert(fault->word));
            if (!fault->mode.empty()) return void(sim.config().faults.refused_modes = fault->mode);
            fault->apply(sim.config(), {record.span.start, clean.bytes});
        });
        if (row.start)
            row.start(dir, link);
        else
            run_wizard(std::time(nullptr), link);
        script_on_page(nullptr);

        for (const PageRun& page : page_runs())
            if (page.template_id == TRANSFER_PAGE) record.transfer_end_ms = page.ended_ms;
        for (const SimEvent& e : sim.transcript())
            if (e.at_ms <= record.transfer_end_ms) record.last_unit_event_ms = std::max(record.last_unit_event_ms, e.at_ms);
        record.shown = log_text().substr(log_before);
        record.backup_path = parameter_file_path();
        record.boxes = script_boxes().size();
        if (record.transfer_ran) record.status = status_lines();
        for (const PageRun& page : page_runs())
            if (page.template_id == WAITING_PAGE) {
                const ScriptedControl& text = page_control(WAITING_PAGE, ID_WAITING_TEXT);
                record.waiting_reason = text.text == text.decl.text ? "" : text.text;
            }
        return record;
    }
};

TEST_P(FaultMatrix, EndsWithinItsBoundAndClaimsNothingItDidNotDo) {
    const FunctionRow& row = fault_rows()[GetParam().row];
    const FaultColumn& fault = GetParam().column;

    const RunRecord clean = run(row, nullptr, {});
    ASSERT_TRUE(clean.transfer_ran && has(clean.shown, row.success))
        << "the clean run completes\n" << clean.shown << "\n" << timed_transcript(*unit);
    const std::vector<std::string> parameters = unit->parameters();
    finish_run();
    start_run();

    const std::string backup = row.backup ? clean.backup_path : "";
    const auto files_before = technician_files(dir.path(), backup);
    const std::size_t records_before = read_history(history_path(dir.path())).records.size();
    const char* const known = known_fault(row.name, fault.name);
    anomalies_allowed = fault.outcome != Outcome::completes || known;
    const RunRecord faulty = run(row, &fault, clean.span);
    const uint64_t quiet_ms = faulty.transfer_end_ms - std::max(faulty.transfer_start_ms, faulty.last_unit_event_ms);
    const uint64_t transfer_ms = faulty.transfer_end_ms - faulty.transfer_start_ms;
    const bool completed = has(faulty.shown, row.success);

    std::vector<std::string> wrong;
    if (fault.outcome == Outcome::completes && !completed) wrong.push_back("did not complete");
    if (fault.outcome == Outcome::fails && completed) wrong.push_back("success claimed after the fault");
    if (faulty.transfer_ran && fault.bound_ms) {
        if (quiet_ms > fault.bound_ms) wrong.push_back("ended " + std::to_string(quiet_ms) + " ms after the unit's last word");
        if (transfer_ms > clean.transfer_end_ms - clean.transfer_start_ms + 3 * fault.bound_ms)
            wrong.push_back("kept going " + std::to_string(transfer_ms) + " ms after the fault");
    }
    if (fault.outcome == Outcome::fails && !completed && !failure_shown(faulty, clean))
        wrong.push_back("failed without telling the technician");
    if (fault.body_cut && has(faulty.shown, "Transfer complete"))
        wrong.push_back("\"Transfer complete\" for a body that was not written whole");
    // The unit stopped at start runs again: started at exit, restarted by a
    // reset, or named as possibly stopped because it could not be reached.
    if (!row.start && has(unit->transcript_text(), "> STOPF") && last_unit_command(*unit) != "STARTF" &&
        !last_unit_command(*unit).starts_with("RESET") && farewell_warning().empty())
        wrong.push_back("the unit was left with its flight functions stopped (last command: " + last_unit_command(*unit) +
                        ")");
    if (row.backup && fs::exists(faulty.backup_path) && read_whole_file(faulty.backup_path) != lines_of(parameters))
        wrong.push_back("the configuration backup is not what the unit holds");
    if (technician_files(dir.path(), backup) != files_before) wrong.push_back("a file of the technician's changed");
    // A run through the wizard's pages leaves one record a transfer (the rows
    // that start on their own call the transfer page directly).
    const HistoryRead history = read_history(history_path(dir.path()));
    const std::size_t records_made = !row.start && faulty.transfer_ran ? 1 : 0;
    if (!history.warnings.empty() || history.records.size() != records_before + records_made)
        wrong.push_back("not one whole record in the load history for the run: " +
                        std::to_string(history.records.size() - records_before) + " records");
    else if (records_made && !completed && history.records.back().outcome == "completed")
        wrong.push_back("the load history says completed");

    std::string found;
    for (const std::string& w : wrong) found += w + "; ";
    if (known) {
        EXPECT_FALSE(wrong.empty()) << "the known fault \"" << known << "\" no longer shows: take it off the list";
    } else {
        EXPECT_TRUE(wrong.empty()) << found << "\ntransfer bytes " << clean.span.bytes << " from " << faulty.span.start
                                   << "\n" << faulty.shown << "\n" << timed_transcript(*unit);
    }
    g_reports.push_back({row.name, fault.name,
                         known && !wrong.empty() ? std::string("KNOWN FAULT: ") + known
                         : !wrong.empty() || ::testing::Test::HasFailure() ? "WRONG: " + found
                         : completed ? "completed"
                                     : "failed, shown and ended",
                         faulty.transfer_ran ? transfer_ms : 0,
                         !fault.bound_ms ? "completes"
                                         : std::to_string(fault.bound_ms / 1000) + " s after the unit's last word" +
                                               (*fault.bound_reason ? std::string(": ") + fault.bound_reason : "")});
}

INSTANTIATE_TEST_SUITE_P(EveryFunction, FaultMatrix, ::testing::ValuesIn(all_cells()), cell_name);
