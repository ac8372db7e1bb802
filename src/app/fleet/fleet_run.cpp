/*
 * Runs one function on several units at once by starting this program again as a child per port,
 * each child with its own arguments and log section. A loop looks every 50 ms at each child, shows
 * its whole lines through FleetDisplay and, when the child ends, records its status, end time and
 * parsed JSON. After every child has ended, the log sections are appended to the main log in unit
 * order and the single-instance lock is released. The summary is then printed, followed by the
 * combined JSON when asked for.
 */
#include "app/fleet/fleet_run.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

#include "app/fleet/fleet_display.h"
#include "link/discovery.h"
#include "output/json_string.h"
#include "platform/clock.h"
#include "platform/instance.h"
#include "platform/ports.h"
#include "platform/process.h"
#include "platform/window.h"

namespace {
// How often the runs' output and ends are looked at.
constexpr uint32_t look_interval_ms = 50;

std::vector<std::string> unit_ports(const BatchOptions& options) {
    // With --all-units the ports are every gadget port listed at this moment; otherwise the ports
    // named by the options are used as given.
    if (!options.all_units) return options.ports;
    std::vector<std::string> ports;
    for (const PortInfo& port : list_serial_ports())
        if (is_gadget_port(port)) ports.push_back(port.device);
    return ports;
}

// Each whole line the run wrote to its standard error since the last look.
void take_lines(FleetUnit& unit, std::vector<std::string>& lines) {
    std::size_t start = 0;
    // A partial line stays in pending until its newline arrives: pending "a\nb" yields "a" and
    // keeps "b". A trailing carriage return is stripped and empty lines are dropped.
    for (std::size_t end; (end = unit.pending.find('\n', start)) != std::string::npos; start = end + 1) {
        std::string line = unit.pending.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) lines.push_back(std::move(line));
    }
    unit.pending.erase(0, start);
}

void look_at(std::vector<FleetUnit>& units, std::size_t i, FleetDisplay& display) {
    FleetUnit& unit = units[i];
    if (unit.ended) return;
    int status = 0;
    const bool ended = child_ended(*unit.run, status);
    // Read after the end is seen, so that nothing it wrote last is missed.
    child_read(*unit.run, unit.out, unit.pending);
    // A newline is added once the child has ended, so a last line written without one is still
    // taken.
    if (ended) unit.pending += '\n';
    std::vector<std::string> lines;
    take_lines(unit, lines);
    for (const std::string& line : lines) {
        unit.last_line = line;
        display.line(units, i, line);
    }
    if (!ended) return;
    unit.ended = true;
    unit.status = status;
    unit.ended_ms = now_ms();
    // The child's collected output is parsed as its result object, and the child handle is
    // released once its end is recorded.
    unit.result = parse_json(unit.out);
    unit.run.reset();
}

// Each unit's log section after the other, whole, in the order of the units.
std::string gather_log(const std::vector<FleetUnit>& units) {
    const std::string log_path = log_file_path();
    std::ofstream log(log_path, std::ios::binary | std::ios::app);
    std::string problems;
    for (const FleetUnit& unit : units) {
        std::ifstream section(unit.log_section, std::ios::binary);
        // A section that cannot be opened, such as one from a run that never started, is skipped
        // without a message.
        if (!section) continue;
        // A section is removed only after it was written and flushed; on failure the stream's
        // error is cleared so later sections can still be appended, and the path of the kept
        // section is reported.
        if (log << section.rdbuf() && log.flush()) {
            section.close();
            std::error_code ec;
            std::filesystem::remove(unit.log_section, ec);
        } else {
            log.clear();
            problems += "The log of the run on " + unit.port + " stays in " + unit.log_section + "\n";
        }
    }
    return problems;
}

void write_json(const BatchOptions& options, const std::vector<FleetUnit>& units, std::ostream& out) {
    out << "{\"function\": ";
    write_json_string(batch_function_name(options.function), out);
    out << ", \"units\": [";
    for (std::size_t i = 0; i < units.size(); ++i) {
        const FleetUnit& u = units[i];
        out << (i ? ", " : "") << "{\"port\": ";
        write_json_string(u.port, out);
        // Whole seconds only: 59999 ms gives 59.
        out << ", \"exit_status\": " << u.status << ", \"seconds\": " << (u.ended_ms - u.started_ms) / 1000
            << ", \"result\": ";
        if (u.result) {
            // The child's own object is embedded as it stands, with trailing line breaks trimmed;
            // a run without a parsed result gives null.
            std::string object = u.out;
            while (!object.empty() && (object.back() == '\n' || object.back() == '\r')) object.pop_back();
            out << object;
        } else {
            out << "null";
        }
        out << "}";
    }
    out << "]}\n";
}
}  // namespace

int run_fleet(const BatchOptions& options, const std::string& top, std::FILE* lines, std::ostream& json_out) {
    const std::vector<std::string> ports = unit_ports(options);
    // With no port to run on, the run ends with 1 before the lock is taken.
    if (ports.empty()) {
        std::fprintf(lines, "No \"Gadget Serial\" port was found.\n");
        return 1;
    }
    const std::string program = own_program_path();
    // This program's own path is needed to start it again for each unit.
    if (program.empty()) {
        std::fprintf(lines, "htaws-uploader: the path of this program is unknown; the units cannot be run\n");
        return 1;
    }
    // The units' runs leave the lock to this run: no wizard or other run
    // starts beside them.
    if (!acquire_single_instance()) {
        std::fprintf(lines, "Another instance of the Veltra Uploader is already running.\n");
        return 1;
    }
    take_end_requests(nullptr);
    std::vector<FleetUnit> units(ports.size());
    const std::string log_path = log_file_path();
    for (std::size_t i = 0; i < ports.size(); ++i) {
        FleetUnit& unit = units[i];
        unit.port = ports[i];
        // Each section path is the log path with ".unit" and the unit's 1-based index appended; a
        // file left at that path is removed first.
        unit.log_section = log_path + ".unit" + std::to_string(i + 1);
        std::error_code ec;
        std::filesystem::remove(unit.log_section, ec);
        unit.started_ms = now_ms();
        std::string error;
        unit.run = child_start(program, member_arguments(options, top, unit.port, unit.log_section), error);
        // A child that could not start is marked ended at once with zero duration and the error as
        // its line; its status stays 0, so it never counts as a refusal.
        if (!unit.run) {
            unit.ended = true;
            unit.ended_ms = unit.started_ms;
            unit.last_line = "The run could not be started: " + error;
        }
    }
    FleetDisplay display(lines, stream_is_terminal(lines));
    display.draw(units);
    bool interrupted = false;
    for (;;) {
        bool all_ended = true;
        for (std::size_t i = 0; i < units.size(); ++i) {
            look_at(units, i, display);
            all_ended = all_ended && units[i].ended;
        }
        if (all_ended) break;
        // Ctrl-C cancels every run as it would cancel one: each restarts its unit.
        if (!interrupted && end_request() != 0) {
            interrupted = true;
            for (FleetUnit& unit : units)
                if (unit.run) child_interrupt(*unit.run);
        }
        sleep_ms(look_interval_ms);
    }
    display.draw(units);
    const std::string log_problems = gather_log(units);
    release_single_instance();
    std::fprintf(lines, "\n%s%s", fleet_summary(units).c_str(), log_problems.c_str());
    std::fflush(lines);
    if (options.json) write_json(options, units, json_out);
    // Exit status 0 needs every unit completed and 2 needs every status to be 2: statuses 2, 2 and
    // 1 give 1.
    bool all_completed = true, all_refused = true;
    for (const FleetUnit& unit : units) {
        all_completed = all_completed && unit.completed();
        all_refused = all_refused && unit.status == 2;
    }
    return all_completed ? 0 : all_refused ? 2 : 1;
}
