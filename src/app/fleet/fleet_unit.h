#pragma once
// One unit's run within a run on several units: its port, the program run
// for it, what it printed and how it ended.
#include <cstdint>
#include <optional>
#include <string>

#include "output/json_reader.h"
#include "platform/child_process.h"

struct FleetUnit {
    std::string port;
    std::string log_section;  // the run's own log, added to the log at the end
    ChildHandle run;
    std::string out;      // standard output: the run's JSON object
    std::string pending;  // standard error not yet a whole line
    std::string last_line;
    uint64_t started_ms = 0;
    uint64_t ended_ms = 0;
    bool ended = false;
    int status = 1;
    std::optional<JsonValue> result;  // the JSON object, once ended

    // A member of the result object as text; empty when it has none.
    std::string result_text(const char* key) const;
    // The unit number the run reported, else "-".
    std::string unit_number() const;
    // The run's last word: its final message, or why there is none.
    std::string message() const;
    bool completed() const;
};
