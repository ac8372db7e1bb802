/*
 * Formats what a run on several units prints. On a terminal, draw moves the cursor back over its
 * last drawing and rewrites one row per unit, with the port padded to the widest port and then the
 * latest line or the outcome. Without a terminal, line prints each line prefixed by its port.
 * fleet_summary builds the closing table, padding the first four columns to their widest entry.
 */
#include "app/fleet/fleet_display.h"

#include <algorithm>

#include "platform/process.h"

namespace {
// A line as one row: line breaks become " / " and carriage returns go.
std::string one_row(std::string_view text) {
    std::string row;
    for (char c : text) {
        if (c == '\r') continue;
        if (c == '\n') {
            row += " / ";
            continue;
        }
        row += c;
    }
    while (row.size() >= 3 && row.compare(row.size() - 3, 3, " / ") == 0) row.resize(row.size() - 3);
    return row;
}

std::string padded(std::string text, std::size_t width) {
    if (text.size() < width) text.append(width - text.size(), ' ');
    return text;
}
}  // namespace

void FleetDisplay::line(const std::vector<FleetUnit>& units, std::size_t index, const std::string& text) {
    // On a terminal a new line redraws every row instead of being printed, because each row shows
    // its unit's last_line, which the caller sets before this call.
    if (redraw_) {
        draw(units);
        return;
    }
    std::fprintf(out_, "%s: %s\n", units[index].port.c_str(), one_row(text).c_str());
    std::fflush(out_);
}

void FleetDisplay::draw(const std::vector<FleetUnit>& units) {
    if (!redraw_) return;
    const int columns = stream_columns(out_);
    // ESC[nA moves the cursor up over the n rows drawn before; on the first drawing drawn_ is 0,
    // so nothing moves.
    if (drawn_ > 0) std::fprintf(out_, "\033[%zuA", drawn_);
    std::size_t port_width = 0;
    for (const FleetUnit& u : units) port_width = std::max(port_width, u.port.size());
    for (const FleetUnit& u : units) {
        std::string row = padded(u.port, port_width) + "  " +
                          (u.ended ? (u.completed() ? "completed: " : "failed: ") + one_row(u.message())
                                   : one_row(u.last_line));
        // Kept off the last column: a line that wraps would scroll at every redraw.
        if (columns > 1 && row.size() > std::size_t(columns - 1)) row.resize(std::size_t(columns - 1));
        // The carriage return starts at column one and ESC[K clears the rest of the row, so a
        // shorter row leaves nothing of the previous drawing behind.
        std::fprintf(out_, "\r%s\033[K\n", row.c_str());
    }
    drawn_ = units.size();
    std::fflush(out_);
}

std::string fleet_duration(uint64_t ms) {
    const uint64_t seconds = ms / 1000;
    // Seconds are truncated: 125000 ms gives 125 s, shown as "2:05".
    return std::to_string(seconds / 60) + ":" + (seconds % 60 < 10 ? "0" : "") + std::to_string(seconds % 60);
}

std::string fleet_summary(const std::vector<FleetUnit>& units) {
    std::vector<std::vector<std::string>> rows{{"unit", "port", "outcome", "time", "message"}};
    for (const FleetUnit& u : units)
        rows.push_back({u.unit_number(), u.port, u.completed() ? "completed" : "failed",
                        fleet_duration(u.ended_ms - u.started_ms), one_row(u.message())});
    // Only the first four columns are padded; the message comes last unpadded, so rows carry no
    // trailing spaces.
    std::vector<std::size_t> widths(4, 0);
    for (const auto& row : rows)
        for (std::size_t i = 0; i < widths.size(); ++i) widths[i] = std::max(widths[i], row[i].size());
    std::string text;
    for (const auto& row : rows) {
        for (std::size_t i = 0; i < widths.size(); ++i) text += padded(row[i], widths[i]) + "  ";
        text += row[4] + "\n";
    }
    return text;
}
