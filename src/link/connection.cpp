/*
 * Wakes the unit over its serial port and reads its five hexadecimal information tables, each
 * checked with a CRC. connect_unit reopens the port, sends a burst of CAN bytes and waits for a
 * line beginning "OK", retrying as needed. Only after that does query_unit_tables send its five
 * commands, and each reply goes through read_unit_table. All waits go through wait_responsive, so
 * a page handler that sets abort_requested cuts an attempt short.
 */
#include "link/connection.h"

#include <cctype>
#include <cstring>
#include <string>
#include <string_view>

#include "formats/byte_order.h"
#include "formats/crc.h"
#include "link/commands.h"
#include "link/responsive_wait.h"
#include "link/serial.h"
#include "platform/clock.h"
#include "platform/window.h"

namespace {
// Each attempt waits 250 + 250 + 500 ms and then up to 500 ms for the greeting, about 1.5 s in
// all, so a silent unit is given up after roughly 30 s.
constexpr int connect_attempts = 20;
constexpr uint32_t reopen_pause_ms = 250;
constexpr uint32_t greeting_pause_ms = 500;
constexpr uint32_t greeting_limit_ms = 500;
constexpr uint32_t first_query_pause_ms = 150;
constexpr std::size_t wake_bytes = 8;
constexpr std::size_t reply_text_max = 2000;
// A whole table reply, however the unit paces its bytes.
constexpr uint32_t table_reply_limit_ms = 10000;

// An empty reply (first char '\0') never matches.
bool begins_ok(const char* reply) { return std::strncmp(reply, "OK", 2) == 0; }

// False when a byte could not be written.
bool send_wake_up(Link& link) {
    // The bytes go one at a time with the pages run between them, and a failed write ends the
    // burst at once.
    for (std::size_t i = 0; i < wake_bytes; ++i) {
        if (!unit_put_byte(link, CAN)) return false;
        yield_to_window();
    }
    return true;
}

// One wake-up attempt on a freshly opened port, the greeting read into `reply`.
void attempt_connection(Link& link, std::array<char, 256>& reply) {
    unit_close_port(link);
    // Each early return leaves `reply` as the caller cleared it, so the attempt counts as
    // unanswered and the caller then sees abort_requested.
    if (!wait_responsive(link, reopen_pause_ms)) return;
    // A port that does not open, or a burst that does not go, makes a failed
    // attempt of the same length.
    const bool opened = unit_open_port(link);
    if (!wait_responsive(link, reopen_pause_ms)) return;
    const bool woken = opened && send_wake_up(link);
    if (!wait_responsive(link, greeting_pause_ms) || !woken) return;
    // A line not read within 500 ms becomes an empty reply.
    if (unit_read_line(link, reply.data(), reply.size(), greeting_limit_ms) < 0) reply[0] = '\0';
}

// Any other byte, such as a control character, ends the reply, and so does a timeout or a failed
// read (c < 0).
bool allowed_in_table(int c) { return std::isalnum(c) || std::isspace(c) || c == ':' || c == '.'; }

// Called only for hex digits: '7' gives 7, and 'B' or 'b' gives 11.
int hex_value(int c) { return std::isdigit(c) ? c - '0' : std::tolower(c) - 'a' + 10; }

// The greeting may follow the LF that ended the previous reply.
bool is_greeting(const std::string& text) {
    const std::size_t start = text.find_first_not_of(" \t\r\n\v\f");
    return start != std::string::npos && std::string_view(text).substr(start).starts_with(unit_greeting);
}

}  // namespace

// Bytes past the buffer make the table invalid.
bool read_unit_table(Link& link, UnitTable& table) {
    std::string text;
    text.reserve(reply_text_max);
    // k counts whole bytes and keeps counting past the 260 stored, so an overlong reply fails the
    // final range check.
    std::size_t k = 0;
    bool low_half = false;
    uint8_t assembling = 0;
    // Counts carriage returns with only LFs between them. A second one means an empty line, as in
    // "...\r\n\r", and ends the reply.
    int carriage_returns = 0;
    uint32_t reg;
    crc_begin(reg);
    const uint64_t deadline = now_ms() + table_reply_limit_ms;
    for (;;) {
        const int c = unit_get_byte_before(link, deadline);
        if (c < 0 || !allowed_in_table(c)) break;
        if (c == '\r') {
            if (++carriage_returns > 1) break;
        } else if (c != '\n') {
            carriage_returns = 0;
        }
        // The text serves only greeting detection and is capped at 2000 characters.
        if (text.size() < reply_text_max) text.push_back(char(c));
        // Two digits make one byte, high nibble first: "3F" gives 0x3F. A lone trailing digit is
        // dropped.
        if (std::isxdigit(c)) {
            assembling = uint8_t((assembling << 4) | hex_value(c));
            if (low_half) {
                if (k < table.bytes.size()) table.bytes[k] = assembling;
                // Only the 256 data bytes feed the CRC; the bytes after them are the check.
                if (k < table_data_bytes) crc_add_byte(reg, assembling);
                ++k;
            }
            low_half = !low_half;
        }
        // The greeting's own letters may be hex digits, so its '.' restarts the whole parse and
        // discards them along with anything before.
        if (c == '.' && is_greeting(text)) {
            text.clear();
            k = 0;
            low_half = false;
            carriage_returns = 0;
            crc_begin(reg);
        }
    }
    // With 520 digits, k is 260 and the check is bytes 256..259 read big-endian. Fewer than 256 or
    // more than 260 bytes fail.
    if (k < table_data_bytes || k > table.bytes.size()) return false;
    return get_be32(table.bytes.data() + k - 4) == reg;
}

bool connect_unit(Link& link) {
    std::array<char, 256> reply{};
    // Reset so that a connection or a stop reports zero.
    link.unanswered_attempts = 0;
    for (int attempt = 1;; ++attempt) {
        reply[0] = '\0';
        attempt_connection(link, reply);
        // A stop request ends the retries at once.
        if (link.abort_requested || begins_ok(reply.data())) break;
        if (attempt == connect_attempts) {
            link.unanswered_attempts = attempt;
            break;
        }
    }
    // Any failure to get "OK" sets abort_requested, so the readers and loops above stop too.
    if (!begins_ok(reply.data())) link.abort_requested = true;
    return !link.abort_requested;
}

int connect_unanswered_attempts(const Link& link) { return link.unanswered_attempts; }

bool query_unit_tables(Link& link, UnitTables& tables) {
    struct Query {
        const char* command;
        UnitTable& table;
    };
    const std::array<Query, 5> queries{{
        {"QP\r", tables.p_table},
        {"QT\r", tables.t_table},
        {"QB\r", tables.b_table},
        {"QN\r", tables.n_table},
        {"QY\r", tables.y_table},
    }};
    // Cleared first so that an early return leaves no table from an earlier call marked valid.
    for (const Query& q : queries) q.table.valid = false;
    if (!wait_responsive(link, first_query_pause_ms)) return false;
    bool all_valid = true;
    // A table that fails its check does not stop the later queries; only a write failure does.
    for (std::size_t i = 0; i < queries.size(); ++i) {
        // A query that cannot be written gets no table; the rest would not go either.
        if ((i > 0 && !send_wake_up(link)) || !unit_send_command(link, "%s", queries[i].command)) return false;
        queries[i].table.valid = read_unit_table(link, queries[i].table);
        all_valid = all_valid && queries[i].table.valid;
    }
    return all_valid;
}
