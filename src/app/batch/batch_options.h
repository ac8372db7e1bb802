#pragma once
// The command line of a run without the wizard: which function, where its
// files are and how the questions a technician would answer are answered.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/function_names.h"
#include "catalogue/loader_function.h"

enum class BatchCommand { wizard, help, list, run, status, history };

struct BatchOptions {
    BatchCommand command = BatchCommand::wizard;
    LoaderFunction function = LF_NONE;
    std::string top;   // empty: the current directory
    std::string file;  // empty: the candidate the wizard would offer
    std::string port;  // empty: the first unit found
    // run: every --port given, in order; with more than one, or with
    // all_units, each unit gets a run of its own (app/fleet/).
    std::vector<std::string> ports;
    bool all_units = false;
    // A unit's run started by such a run: its log section's path (internal).
    std::string member_log;
    // -2 not given (the question has no answer), -1 none, 0 flight, 1 maintenance.
    int reset = -2;
    int erase_if_full = -2;
    bool allow_factory_settings = false;
    bool json = false;
    std::optional<uint32_t> unit;  // history: this unit's records only
};

struct ParsedCommandLine {
    std::optional<BatchOptions> options;
    std::string error;  // when options is empty
};

// The arguments after the program's name; none: the wizard.
ParsedCommandLine parse_batch_command_line(std::span<const std::string_view> args);
// A run of one function on several units at once.
bool runs_fleet(const BatchOptions& options);
// The arguments that give a unit's run of a fleet the same function, files
// and answers as `options`, on `port`; its log section goes to `log`.
std::vector<std::string> member_arguments(const BatchOptions& options, const std::string& top,
                                          const std::string& port, const std::string& log);
std::string batch_usage();
