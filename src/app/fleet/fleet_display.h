#pragma once
// What a run on several units prints: on a terminal one line per unit,
// redrawn in place with the unit's latest line; to a pipe or a file each
// line as it comes with its port before it; at the end a table of outcomes.
#include <cstdio>
#include <string>
#include <vector>

#include "app/fleet/fleet_unit.h"

class FleetDisplay {
public:
    FleetDisplay(std::FILE* out, bool redraw) : out_(out), redraw_(redraw) {}
    // A whole line unit `index` printed.
    void line(const std::vector<FleetUnit>& units, std::size_t index, const std::string& text);
    // The units' lines drawn again (a terminal only).
    void draw(const std::vector<FleetUnit>& units);

private:
    std::FILE* out_;
    bool redraw_;
    std::size_t drawn_ = 0;  // lines of the last drawing, to go back over
};

// "m:ss".
std::string fleet_duration(uint64_t ms);
// The table: unit, port, outcome, time and message, a row per unit.
std::string fleet_summary(const std::vector<FleetUnit>& units);
