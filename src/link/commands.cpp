/*
 * Builds the line protocol over the byte-level unit calls. unit_send_command formats a command and
 * writes it byte by byte, unit_read_line gathers a reply against one deadline, and judge_reply
 * sorts a reply into a verdict. enter_load_mode and its serial variant open each load with the
 * mode command and the 256-byte control block, reconnecting after a refused block for up to three
 * rounds. The baud commands look the rate up in baud_table and write its text into the staging
 * stream. Link carries the shared state: abort_requested, unit_reply and baud_setting.
 */
#include "link/commands.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "link/connection.h"
#include "link/responsive_wait.h"
#include "link/serial.h"
#include "link/staging.h"
#include "output/log.h"
#include "output/status.h"
#include "platform/clock.h"

namespace {
constexpr uint32_t mode_reply_pause_ms = 1000;
constexpr uint32_t mode_reply_limit_ms = 5000;
// The longest line kept: 254 characters plus the terminating zero.
constexpr std::size_t line_max = 254;
constexpr std::size_t control_block_bytes = 256;
// A unit that reconnects but keeps refusing the control block is given up
// after this many control blocks.
constexpr int control_block_rounds = 3;

// baud_table runs from the highest rate to the lowest, and send_lower_baud_command depends on that
// order.
struct BaudRate {
    uint32_t rate;
    std::string_view text;
};
constexpr std::array<BaudRate, 5> baud_table{{
    {115200, "BR 115200\r"},
    {57600, "BR 57600\r"},
    {38400, "BR 38400\r"},
    {19200, "BR 19200\r"},
    {9600, "BR 9600\r"},
}};

// The rest of a line whose first byte is `c`, up to `deadline`: a unit that
// trickles bytes cannot stretch a reply past its caller's limit. What came by
// then is the line, as when the unit stops sending.
int collect_line(Link& link, char* buffer, std::size_t size, int c, uint64_t deadline) {
    // size must be at least 1 (unit_read_line returns early on 0). For size 10, at most 9
    // characters are kept.
    const std::size_t max = std::min(line_max, size - 1);
    std::size_t n = 0;
    // The loop stops at CR or LF, at a negative byte (nothing arrived before the deadline), or
    // when the buffer is full. In the last case the rest of the line is not consumed here.
    while (n < max && c >= 0 && c != '\r' && c != '\n') {
        buffer[n++] = char(c);
        c = unit_get_byte_before(link, deadline);
    }
    buffer[n] = '\0';
    return int(n);
}

int read_line_waiting(Link& link, char* buffer, std::size_t size, uint32_t limit_ms) {
    const uint64_t deadline = now_ms() + limit_ms;
    int c = unit_get_byte_before(link, deadline);
    // Bytes up to and including space are skipped, except CR, so a lone CR gives an empty line of
    // length 0. The first byte above space starts the line.
    for (;;) {
        if (c == '\r') break;
        if (link.abort_requested) return -1;
        if (c > ' ') break;
        const uint64_t now = now_ms();
        if (now >= deadline) break;
        // A closed or vanished port sends nothing more before the deadline.
        if (c < 0 && !unit_port_usable(link)) return -1;
        c = unit_get_byte_before(link, deadline);
    }
    // Nothing arrived, or the deadline had passed when the loop ended: no line.
    if (c < 0 || now_ms() > deadline) return -1;
    return collect_line(link, buffer, size, c, deadline);
}

int read_line_at_once(Link& link, char* buffer, std::size_t size) {
    const uint64_t deadline = now_ms() + byte_wait_limit_ms;
    int c = unit_get_byte_before(link, deadline);
    if (c < 0) return -2;
    // Leading white space other than CR is skipped against the same deadline. A CR ends the skip
    // and yields an empty line.
    while (c != '\r' && std::isspace(c)) {
        c = unit_get_byte_before(link, deadline);
        if (c < 0) return -3;
    }
    return collect_line(link, buffer, size, c, deadline);
}

void write_mode_note(int mode, bool serial) {
    if (mode == LOAD_AIRPORT) {
        status_note("Setting airport load mode\r\n");
    } else if (mode == LOAD_BINARY) {
        // serial only changes the wording for binary mode.
        status_note(serial ? "Setting system software load mode\r\n" : "Setting up binary transfer mode\r\n");
    } else {
        status_note("Setting terrain load mode\r\n");
    }
}

// Any mode other than airport or binary gets the terrain command.
const char* mode_command(int mode) {
    if (mode == LOAD_AIRPORT) return "M\r";
    if (mode == LOAD_BINARY) return "P\r";
    return "T\r";
}

// A control block the unit did not take: reconnect from scratch. False when
// the unit cannot be reached again or this was the last round.
bool recover_from_control_block_failure(Link& link, Technician& technician, int round) {
    technician.tell("Control Block write error", "Note", BoxIcon::information);
    status_note("Note: Control Block write error\r\n");
    unit_close_port(link);
    // The port is closed and the rate reset to 115200 before any reconnect attempt.
    link.baud_setting = 115200;
    // On round 3 the port stays closed and the caller returns abandoned.
    if (round == control_block_rounds) return false;
    // connect_unit opens the port again on each attempt and judges the unit.
    static_cast<void>(unit_open_port(link));
    if (!connect_unit(link)) return false;
    status_note("...Retrying\r\n");
    return true;
}

// A mode command that could not be written gets no answer: the technician is
// asked as after a time-out.
constexpr ModeOpening mode_command_not_sent{ModeEnd::not_answered, ReplyVerdict::timed_out};

// The ModeOpening returned here has block_sent false and verdict accepted; only the control-block
// path sets block_sent.
ModeOpening abandon_load(Link& link) {
    unit_close_port(link);
    return {ModeEnd::abandoned};
}

void set_reply(Link& link, const char* text) {
    // snprintf truncates to unit_reply's size and always terminates the text.
    std::snprintf(link.unit_reply.data(), link.unit_reply.size(), "%s", text);
}
}  // namespace

bool unit_send_command(Link& link, const char* format, ...) {
    std::array<char, 1024> text;
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(text.data(), text.size(), format, args);
    va_end(args);
    // vsnprintf returns the untruncated length, so it is clamped to what fit. A negative result
    // sends nothing and returns true.
    const std::size_t length = n < 0 ? 0 : std::min<std::size_t>(std::size_t(n), text.size() - 1);
    for (std::size_t i = 0; i < length; ++i)
        if (!unit_put_byte(link, uint8_t(text[i]))) return false;
    return true;
}

bool unit_send_reset(Link& link, int mode) {
    if (!unit_send_command(link, "RESET %d\r", mode)) return false;
    // The reset counters change only after the whole command went out.
    link.reset_sent = true;
    ++link.resets_sent;
    link.last_reset_mode = mode;
    return true;
}

int unit_read_line(Link& link, char* buffer, std::size_t size, uint32_t limit_ms) {
    if (size == 0) return -1;
    // The buffer holds an empty string even when the read fails.
    buffer[0] = '\0';
    return limit_ms > 0 ? read_line_waiting(link, buffer, size, limit_ms) : read_line_at_once(link, buffer, size);
}

ReplyVerdict judge_reply(const char* reply, int read_result, const char* expected) {
    if (read_result < 0) return ReplyVerdict::timed_out;
    // The greeting is checked before the expected text, so it counts as a restart even if it
    // happens to begin with the expected characters.
    if (std::string_view(reply).starts_with(unit_greeting)) return ReplyVerdict::restarted;
    // Only two characters are compared: with expected "OK", a reply "OKAY" is accepted.
    if (std::strncmp(reply, expected, 2) != 0) return ReplyVerdict::refused;
    status_note("Unit sent '%s'\r\n", reply);
    return ReplyVerdict::accepted;
}

ModeOpening enter_load_mode(Link& link, Technician& technician, int mode, const uint8_t* control_block) {
    log_write("Set up for transfer\r\n");
    for (int round = 1;; ++round) {
        const bool command_sent = unit_send_command(link, "%s", mode_command(mode));
        // The note is written whether or not the command went out.
        write_mode_note(mode, false);
        // An abort during a failed write abandons the load. Otherwise the caller gets not_answered
        // with a timed_out verdict.
        if (!command_sent) return link.abort_requested ? abandon_load(link) : mode_command_not_sent;
        if (!wait_responsive(link, mode_reply_pause_ms)) return abandon_load(link);
        const int got = unit_read_line(link, link.unit_reply.data(), link.unit_reply.size(), mode_reply_limit_ms);
        if (link.abort_requested) return abandon_load(link);
        const ReplyVerdict verdict = judge_reply(link.unit_reply.data(), got, "OK");
        if (verdict != ReplyVerdict::accepted) return {ModeEnd::not_answered, verdict};
        log_write("Sending control block\r\n");
        const BlockEnd sent = send_block(link, 'C', control_block, control_block_bytes, 0);
        if (sent == BlockEnd::sent) keep_block_reply_for_reading(link);
        if (sent == BlockEnd::sent || link.abort_requested) {
            // The mode reply is cleared from unit_reply, whether the block went out or the load
            // was cancelled.
            link.unit_reply[0] = '\0';
            if (!link.abort_requested) return {ModeEnd::ready};
            ModeOpening abandoned = abandon_load(link);
            // This tells the caller whether the block had already gone out whole before the abort.
            abandoned.block_sent = sent == BlockEnd::sent;
            return abandoned;
        }
        // Any other BlockEnd leads to recovery, and the loop sends the mode command again.
        if (!recover_from_control_block_failure(link, technician, round)) return {ModeEnd::abandoned};
    }
}

ModeOpening enter_load_mode_serial(Link& link, Technician& technician, int mode, const uint8_t* control_block) {
    log_write("Set up for transfer\r\n");
    for (int round = 1;; ++round) {
        const bool command_sent =
            mode == LOAD_BINARY ? staging_write(link, "P\r", 2) : unit_send_command(link, "%s", mode_command(mode));
        write_mode_note(mode, true);
        // Abort is checked before command_sent, so a cancellation wins over a failed write.
        if (link.abort_requested) return abandon_load(link);
        if (!command_sent) return mode_command_not_sent;
        log_write("Sending control block\r\n");
        const BlockEnd sent = send_block_serial(link, 'C', control_block, control_block_bytes, 0);
        if (sent == BlockEnd::sent || link.abort_requested) {
            // This variant reads no reply, so unit_reply gets a fixed text instead.
            set_reply(link, "no response");
            if (!link.abort_requested) return {ModeEnd::ready};
            return abandon_load(link);
        }
        if (!recover_from_control_block_failure(link, technician, round)) return {ModeEnd::abandoned};
    }
}

BaudCommand send_baud_command(Link& link, uint32_t baud) {
    for (const BaudRate& b : baud_table) {
        if (b.rate != baud) continue;
        // baud_setting stays as it is: every step down asks for the rate
        // below the protocol's setting, not below the rate last sent.
        const bool written = staging_write(link, b.text.data(), b.text.size());
        // The port is closed on abort, but the result still reflects the write.
        if (link.abort_requested) unit_close_port(link);
        return written ? BaudCommand::sent : BaudCommand::not_sent;
    }
    return BaudCommand::no_such_rate;
}

BaudCommand send_lower_baud_command(Link& link) {
    // The bound i + 1 leaves 9600 with no lower rate. A setting of 38400 sends 19200, while 9600
    // or a rate not in the table gives no_such_rate.
    for (std::size_t i = 0; i + 1 < baud_table.size(); ++i)
        if (baud_table[i].rate == link.baud_setting) return send_baud_command(link, baud_table[i + 1].rate);
    return BaudCommand::no_such_rate;
}
