/*
 * Turns the command-line words into BatchOptions, or into an error text for a usage failure, and
 * writes the usage text. The first word picks the command, and run also takes a function name from
 * the batch function table. The remaining words are options, each accepted only for the commands
 * it suits, with any value taken from the next word. Rules between options are checked once all
 * words are read. member_arguments rebuilds the command line one unit's run of a fleet is given,
 * so its output must still parse here.
 */
#include "app/batch/batch_options.h"

#include "records/record_json.h"

namespace {
// Not in the usage: only a run of several units gives it to each unit's run.
constexpr const char* member_log_option = "--unit-run-log";

// A parse result with no options, carrying the error text; an empty optional marks failure.
ParsedCommandLine failed(std::string error) { return {std::nullopt, std::move(error)}; }

// "none" only where none is a choice.
std::optional<int> mode_of(std::string_view word, bool none_allowed) {
    // These codes match member_arguments' mode lambda: flt 0, mnx 1, none -1. Anything else is
    // rejected, including none for --erase-if-full.
    if (word == "flt") return 0;
    if (word == "mnx") return 1;
    if (word == "none" && none_allowed) return -1;
    return std::nullopt;
}
}  // namespace

// Each word is checked against the command already chosen, so an option valid elsewhere, such as
// --unit given to run, fails as unknown.
ParsedCommandLine parse_batch_command_line(std::span<const std::string_view> args) {
    BatchOptions options;
    // No words at all is not an error: the default-constructed options come back.
    if (args.empty()) return {options, ""};
    if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        // Help must stand alone, so "help --json" fails instead of printing the usage.
        if (args.size() > 1) return failed("--help takes no arguments");
        options.command = BatchCommand::help;
        return {options, ""};
    }
    // Index of the first option word; run moves it past the function name.
    std::size_t at = 1;
    if (args[0] == "list") {
        options.command = BatchCommand::list;
    } else if (args[0] == "status") {
        options.command = BatchCommand::status;
    } else if (args[0] == "history") {
        options.command = BatchCommand::history;
    } else if (args[0] == "run") {
        options.command = BatchCommand::run;
        if (args.size() < 2) return failed("run needs a function");
        // Matching is exact. If no name matches, function stays LF_NONE, which the next line turns
        // into an error.
        for (const BatchFunctionName& n : batch_function_names())
            if (args[1] == n.name) options.function = n.function;
        if (options.function == LF_NONE) return failed("unknown function '" + std::string(args[1]) + "'");
        at = 2;
    } else {
        return failed("unknown command '" + std::string(args[0]) + "'");
    }
    for (; at < args.size(); ++at) {
        const std::string_view option = args[at];
        const bool reads_unit = options.command == BatchCommand::run || options.command == BatchCommand::status;
        // --json suits run, status and history; given to list, it falls through to the
        // unknown-option error.
        if (option == "--json" && (reads_unit || options.command == BatchCommand::history)) {
            options.json = true;
            continue;
        }
        if (option == "--all-units" && options.command == BatchCommand::run) {
            options.all_units = true;
            continue;
        }
        if (option == "--allow-factory-settings" && options.command == BatchCommand::run) {
            options.allow_factory_settings = true;
            continue;
        }
        // Options that take a value: --top on every command, --port on run and status, --unit on
        // history, and --file, --reset, --erase-if-full and the member log option on run.
        const bool takes_value = option == "--top" || (reads_unit && option == "--port") ||
                                 (options.command == BatchCommand::history && option == "--unit") ||
                                 (options.command == BatchCommand::run &&
                                  (option == "--file" || option == "--reset" || option == "--erase-if-full" ||
                                   option == member_log_option));
        if (!takes_value) return failed("unknown option '" + std::string(option) + "'");
        // A value must follow and must not be empty, so a trailing "--file" fails. The value is
        // consumed by advancing at.
        if (at + 1 >= args.size() || args[at + 1].empty()) return failed(std::string(option) + " needs a value");
        const std::string_view value = args[++at];
        if (option == "--top") {
            options.top = value;
        } else if (option == "--unit") {
            options.unit = unit_number_from_text(value);
            if (!options.unit) return failed("--unit takes a unit number as the unit shows it (hexadecimal), not '" + std::string(value) + "'");
        } else if (option == "--file") {
            options.file = value;
        } else if (option == "--port") {
            // status accepts one --port. run gathers every --port into ports, while port keeps the
            // first. For example, "--port A --port B" gives port A and ports {A, B}, and
            // runs_fleet is then true.
            if (!options.port.empty() && options.command != BatchCommand::run)
                return failed("--port is given once for status");
            if (options.port.empty()) options.port = value;
            options.ports.emplace_back(value);
        } else if (option == member_log_option) {
            options.member_log = value;
        } else {
            // Only --reset and --erase-if-full reach here. The value goes into whichever member
            // matches, and only --reset accepts none.
            const bool reset = option == "--reset";
            const auto mode = mode_of(value, reset);
            if (!mode)
                return failed(std::string(option) + " takes " + (reset ? "none, flt or mnx" : "flt or mnx") +
                              ", not '" + std::string(value) + "'");
            (reset ? options.reset : options.erase_if_full) = *mode;
        }
    }
    // These checks run after the loop, so the order of options does not matter.
    if (options.all_units && !options.ports.empty()) return failed("--all-units and --port exclude each other");
    // The member log option needs exactly one --port and no --all-units, which is how
    // member_arguments builds it.
    if (!options.member_log.empty() && (runs_fleet(options) || options.ports.empty()))
        return failed(std::string(member_log_option) + " needs one --port");
    return {options, ""};
}

// A run is a fleet when it targets every attached unit or names more than one port.
bool runs_fleet(const BatchOptions& options) {
    return options.command == BatchCommand::run && (options.all_units || options.ports.size() > 1);
}

std::vector<std::string> member_arguments(const BatchOptions& options, const std::string& top,
                                          const std::string& port, const std::string& log) {
    // Each member always gets its own port, --json and the log option. --all-units and the other
    // ports are left out, so the member parses as a one-unit run.
    std::vector<std::string> args{"run", std::string(batch_function_name(options.function)), "--top", top, "--port",
                                  port, "--json", member_log_option, log};
    if (!options.file.empty()) args.insert(args.end(), {std::string("--file"), options.file});
    // The inverse of mode_of: a negative mode gives none, 0 gives flt and anything else gives mnx.
    const auto mode = [](int m) { return std::string(m < 0 ? "none" : m == 0 ? "flt" : "mnx"); };
    // A mode of -2 is treated as not given and left out; any other value is forwarded.
    if (options.reset != -2) args.insert(args.end(), {std::string("--reset"), mode(options.reset)});
    if (options.erase_if_full != -2)
        args.insert(args.end(), {std::string("--erase-if-full"), mode(options.erase_if_full)});
    if (options.allow_factory_settings) args.emplace_back("--allow-factory-settings");
    return args;
}

std::string batch_usage() {
    std::string text =
        "Usage:\n"
        "  htaws-uploader                 the wizard\n"
        "  htaws-uploader list [--top DIR]\n"
        "      prints, per function, the file the wizard would offer\n"
        "  htaws-uploader run FUNCTION [--top DIR] [--file NAME] [--reset none|flt|mnx] [--port NAME]\n"
        "                     [--erase-if-full flt|mnx] [--allow-factory-settings] [--json]\n"
        "      runs one function as the wizard would, without asking anybody\n"
        "  htaws-uploader run FUNCTION --all-units [OPTION...]   (or --port NAME given for each unit)\n"
        "      the same on every attached unit at once, each its own run, log section and\n"
        "      record: a line per unit as it goes, then a table of the outcomes\n"
        "  htaws-uploader status [--top DIR] [--port NAME] [--json]\n"
        "      reads each attached unit (wake-up and tables only, nothing changed): its\n"
        "      identity, tables and the database versions it accepts; with --top, every\n"
        "      candidate there judged for it as a load would judge it\n"
        "  htaws-uploader history [--top DIR] [--unit N] [--json]\n"
        "      prints the last run of each function on each unit from the load history\n"
        "      (\"Load Records/history.jsonl\"); --unit: that unit's only (its number as the\n"
        "      unit shows it, hexadecimal); --json: every record (of that unit) as a JSON array\n"
        "\n"
        "FUNCTION is one of:\n";
    // These names come from the same table the parser matches against, so the usage lists exactly
    // the functions run accepts.
    for (const BatchFunctionName& n : batch_function_names()) text += std::string("  ") + n.name + "\n";
    text +=
        "\n"
        "  --top DIR          the top-level directory (default: the current directory)\n"
        "  --file NAME        the file to send or write instead of the one offered: for a load, a\n"
        "                     version as `list` shows it, whole or a part of only one; for a\n"
        "                     configuration, the file's name\n"
        "  --reset MODE       the mode the unit restarts in after a system software load; that\n"
        "                     load needs flt or mnx (with none it ends at the reset question)\n"
        "  --port NAME        the unit's port (default: the first \"Gadget Serial\" port; status\n"
        "                     reads every one)\n"
        "  --all-units        every attached \"Gadget Serial\" port, each unit a run of its own\n"
        "  --erase-if-full M  when the unit has no room for a database, erase it and reset in M\n"
        "  --allow-factory-settings  let a configuration write update the factory settings\n"
        "  --json             print the result as one JSON object on standard output (with\n"
        "                     several units: {\"units\": [...]}, one object of each unit's run)\n"
        "\n"
        "Every question the wizard would ask is answered by these options; \"Try again?\" is\n"
        "answered No. A question nothing answers ends the run with its text.\n"
        "Exit status: 0 the function completed (on every unit; status: every unit found was read), 1 it\n"
        "failed (status: no unit, a busy port, no answer or unreadable tables; history: the load\n"
        "history unreadable), 2 a usage error.\n"
        "\n"
        "Examples:\n"
        "  htaws-uploader list --top /media/loads\n"
        "  htaws-uploader run obstacle --top /media/loads --json\n"
        "  htaws-uploader run terrain --top /media/loads --all-units\n"
        "  htaws-uploader status --top /media/loads\n"
        "  htaws-uploader history --top /media/loads --unit 12345678\n";
    return text;
}
