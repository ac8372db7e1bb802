/*
 * Surveys every unit port with boxes recorded and judges the top directory's candidates for each
 * unit fully read. It sums the result up in one message: no unit, the failures joined, or a count.
 * run_status writes the report as text or JSON and returns 0 only when it succeeded.
 */
#include "app/preflight/status_command.h"

#include "app/preflight/box_record.h"
#include "link/serial.h"

namespace {
std::string failure_text(const SurveyedUnit& unit) {
    std::string text;
    switch (unit.reading) {
        case UnitReading::read: break;
        case UnitReading::busy:
            text.append("The port ").append(unit.port);
            text.append(" did not open: another program holds it, or this user may not use it.");
            break;
        case UnitReading::silent:
            text.append("The unit on ").append(unit.port).append(" did not answer.");
            break;
        case UnitReading::tables_unreadable:
            text.append("The tables of the unit on ").append(unit.port).append(" could not be read.");
            break;
    }
    return text;
}

void conclude(StatusReport& report, const std::string& port) {
    if (report.units.empty()) {
        report.message = "No unit attached: no \"Gadget Serial\" port";
        if (!port.empty()) report.message.append(" named ").append(port);
        report.message.append(" was found.");
        return;
    }
    std::string failures;
    for (const UnitStatus& status : report.units) {
        const std::string failure = failure_text(status.unit);
        if (failure.empty()) continue;
        // Failures are joined with one space, e.g. two silent units give "The unit on A did not
        // answer. The unit on B did not answer."
        if (!failures.empty()) failures.append(" ");
        failures.append(failure);
    }
    report.succeeded = failures.empty();
    if (!report.succeeded) {
        report.message = failures;
        return;
    }
    // e.g. two units read give "2 units read.", one gives "1 unit read."
    const std::size_t count = report.units.size();
    report.message = std::to_string(count);
    report.message.append(count == 1 ? " unit read." : " units read.");
}
}  // namespace

StatusReport survey_attached_units(const std::string& top, const std::string& port) {
    StatusReport report;
    Link link;
    start_recording_boxes();
    // Recording covers the whole survey, so boxes raised while reading units and judging
    // candidates go to the recorder.
    for (const PortInfo& found : unit_ports(link, port)) {
        UnitStatus status{survey_unit(link, found), {}};
        // Candidates are judged only when a top directory is given and all five tables were read.
        if (!top.empty() && status.unit.reading == UnitReading::read)
            status.kinds = judge_candidates(top, status.unit.identity);
        report.units.push_back(std::move(status));
    }
    stop_recording_boxes();
    conclude(report, port);
    return report;
}

int run_status(const std::string& top, const std::string& port, bool json, std::ostream& out, std::ostream& err) {
    const StatusReport report = survey_attached_units(top, port);
    if (json) {
        write_status_json(report, out);
        // In JSON mode the message also goes to err, leaving the JSON object alone on out.
        err << report.message << "\n";
    } else {
        write_status_text(report, out);
    }
    return report.succeeded ? 0 : 1;
}
