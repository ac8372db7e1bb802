// Waking the unit, its five tables, and finding its port.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "link/commands.h"
#include "link/connection.h"
#include "link/discovery.h"
#include "link/link_fixture.h"
#include "link/responsive_wait.h"
#include "link/serial.h"
#include "platform/clock.h"
#include "support/sim_port.h"
#include "support/virtual_clock.h"

namespace {
using ConnectionTest = LinkTest;

// Copies a table's bytes into a string, so EXPECT_EQ can compare it with checked_table's result
// and print both when they differ.
std::string table_of(const UnitTable& t) { return std::string(t.bytes.begin(), t.bytes.end()); }
}  // namespace

// The unit sends its table reply one byte at a time: the reply must be
// complete within 10 s however it is paced.
TEST_F(ConnectionTest, TableReplyIsBoundedInTotal) {
    // Each pacing is a delay per byte. The two values sit on either side of the 10 s total bound:
    // at 10 ms the whole reply still fits, at 20 ms it cannot.
    struct Case {
        uint32_t trickle_ms;
        bool valid;
    };
    for (const Case c : {Case{10, true}, Case{20, false}}) {
        SCOPED_TRACE(c.trickle_ms);
        SimConfig config;
        config.faults.trickle_ms = c.trickle_ms;
        // open() replaces the simulated unit and reopens the port on every pass, so the second
        // pacing starts from a fresh conversation.
        open(config);
        ASSERT_TRUE(unit_send_command(link, "QP\r"));
        const uint64_t start = now_ms();
        EXPECT_EQ(read_unit_table(link, tables.p_table), c.valid);
        // Checked for both pacings: at 20 ms the read must give up at its total bound rather than
        // wait out the whole trickle.
        EXPECT_LE(now_ms() - start, 10000u);
    }
}

// A silent unit: twenty attempts of about 1.5 s, the window answered throughout.
TEST_F(ConnectionTest, ConnectingKeepsTheWindowAnswering) {
    SimConfig silent;
    silent.faults.silent = true;
    open(silent);
    // Measuring starts before connect_unit, so the stretch before its first attempt counts too.
    watch_window_gaps();
    EXPECT_FALSE(connect_unit(link));
    // Even across roughly 30 s of failed attempts, no stretch between yields may exceed one window
    // slice.
    EXPECT_LE(longest_window_gap(), window_slice_ms);
}

TEST_F(ConnectionTest, ConnectsOnTheAttemptTheUnitAnswers) {
    struct Case {
        const char* name;
        // attempts is the number of wake-up bursts the unit records, one per attempt.
        int answers_on;  // 0: never
        bool abort_first;
        bool connected;
        int attempts;
    };
    // Twenty attempts is the most connect_unit makes: a unit that never answers is given up after
    // exactly 20.
    const std::vector<Case> cases = {
        {"answers at once", 1, false, true, 1},
        {"answers on the 20th attempt", 20, false, true, 20},
        {"never answers", 0, false, false, 20},
        {"abort already requested", 1, true, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A failed connect leaves abort_requested set (checked below), so it must be cleared
        // before the next case.
        link.abort_requested = false;
        SimConfig config;
        config.faults.silent = c.answers_on != 1;
        SimUnit& u = attach(config);
        // An abort requested beforehand must stop connect_unit after one attempt, even though this
        // unit would answer it.
        link.abort_requested = c.abort_first;
        const uint64_t start = now_ms();
        // Each silent attempt takes 250 + 250 + 500 ms of pauses and 500 ms of reading.
        if (c.answers_on > 1)
            virtual_clock_on_sleep([&u, start, c](uint64_t now) {
                // For answers_on = 20 the unit wakes once 19 × 1500 = 28500 ms have passed, so
                // attempts 1 to 19 go unanswered and the 20th is answered.
                if (now - start >= uint64_t(c.answers_on - 1) * 1500) u.config().faults.silent = false;
            });
        EXPECT_EQ(connect_unit(link), c.connected);
        // The hook holds a reference to this case's unit, which the next attach destroys, so it is
        // removed before the next case.
        virtual_clock_on_sleep(nullptr);
        // Each attempt begins with the wake-up burst that the unit logs as "<CAN x8>", so this
        // count equals the number of attempts.
        EXPECT_EQ(transcript_count("<CAN x8>"), c.attempts);
        // A failed connect is expected to leave abort_requested set, and a successful one to leave
        // it clear.
        EXPECT_EQ(link.abort_requested, !c.connected);
        EXPECT_EQ(sim_port_is_open(), true);
        if (c.answers_on == 0) {
            // The timing is exact, not just bounded: 20 attempts × 1500 ms = 30000 ms of virtual
            // time.
            EXPECT_EQ(now_ms() - start, 20 * 1500u);
        }
    }
}

TEST_F(ConnectionTest, ReadsTheFiveTablesWhateverTheLineEnd) {
    for (const char* end : {"\r\n", "\n", "\r"}) {
        // PrintToString escapes the control characters, so the trace shows which line end failed.
        SCOPED_TRACE(testing::PrintToString(std::string(end)));
        SimConfig config;
        config.line_end = end;
        // A marker byte in one of the other tables; it is checked below as byte 7 of the N table.
        config.other_tables[2][7] = 0x5A;
        open(config);
        ASSERT_TRUE(connect_unit(link));
        EXPECT_TRUE(query_unit_tables(link, tables));
        for (const UnitTable* t : {&tables.p_table, &tables.t_table, &tables.b_table,
                                   &tables.n_table, &tables.y_table})
            EXPECT_TRUE(t->valid);
        // The P table read from the link must match, byte for byte, the one the simulator was
        // built with.
        const auto p = sim_p_table(config);
        EXPECT_TRUE(std::equal(p.begin(), p.end(), tables.p_table.bytes.begin()));
        EXPECT_EQ(tables.n_table.bytes[7], 0x5A);
    }
}

TEST_F(ConnectionTest, ACorruptTableFailsTheQueryAlone) {
    SimConfig config;
    config.faults.corrupt_table = 'B';
    open(config);
    ASSERT_TRUE(connect_unit(link));
    // The query as a whole fails, yet the tables before and after B are still read and marked
    // valid.
    EXPECT_FALSE(query_unit_tables(link, tables));
    EXPECT_TRUE(tables.p_table.valid);
    EXPECT_FALSE(tables.b_table.valid);
    EXPECT_TRUE(tables.y_table.valid);
}

TEST_F(ConnectionTest, TableReplies) {
    // 260 bytes: 256 filler bytes followed by their 4-byte big-endian check.
    const std::string table = checked_table(9);
    std::string wrong_check = table;
    // Flips the lowest bit of the check's last byte, so the digits are well formed but the check
    // does not match.
    wrong_check[259] ^= 1;
    const std::string greeting = "OK: Ready for commands.";
    struct Case {
        const char* name;
        std::string unit_sends;
        bool valid;
    };
    // Greetings, stray line ends, odd separators and upper-case digits are all accepted. A bad
    // check, 255 or 262 bytes, or a stray character are rejected. A reply that stops right after
    // its digits still counts.
    const std::vector<Case> cases = {
        {"lines of 32 digits", table_digits(table, 32, "\r\n") + "\r\n\r", true},
        {"after the greeting", greeting + "\r\n" + table_digits(table, 32, "\r\n") + "\r\n\r\n", true},
        {"greeting after the LF of the last reply", "\n" + greeting + "\r\n" + table_digits(table, 32, "\r\n") + "\r\r", true},
        {"odd grouping", table_digits(table, 7, " : .\n") + "\r\n\r", true},
        {"upper case digits", [&] {
             // The same 64-digit lines, with every hex letter upper-cased.
             std::string t = table_digits(table, 64, "\r\n");
             for (char& ch : t) ch = char(std::toupper(static_cast<unsigned char>(ch)));
             return t;
         }() + "\r\n\r", true},
        {"wrong check", table_digits(wrong_check, 32, "\r\n") + "\r\n\r", false},
        {"255 bytes", table_digits(table.substr(0, 255), 32, "\r\n") + "\r\n\r", false},
        {"ended early by a stray character", table_digits(table, 32, "\r\n#\r\n") + "\r\n\r", false},
        {"more than 260 bytes", table_digits(table + "ab", 32, "\r\n") + "\r\n\r", false},
        {"the unit stops", table_digits(table, 32, "\r\n"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Gives a fresh unit whose answer to "RP" is exactly these bytes, then sends "RP".
        replying(c.unit_sends);
        UnitTable parsed;
        EXPECT_EQ(read_unit_table(link, parsed), c.valid);
        if (c.valid) {
            // A valid parse must also reproduce the 260 bytes exactly.
            EXPECT_EQ(table_of(parsed), table);
        }
    }
}

TEST_F(ConnectionTest, PulledCableFailsTheRemainingTablesAtOnce) {
    SimConfig config;
    open(config);
    ASSERT_TRUE(connect_unit(link));
    // "QP\r", then the wake-up burst and one byte of "QT\r".
    unit->config().faults.cable_pulled_after = long(8 + 3 + 8 + 1);
    // The remaining tables must fail together in under 200 ms, not each after its own reply wait.
    const uint64_t start = now_ms();
    EXPECT_FALSE(query_unit_tables(link, tables));
    EXPECT_LT(now_ms() - start, 200u);
    // The P table, read before the cable came out, keeps its valid mark.
    EXPECT_TRUE(tables.p_table.valid);
    EXPECT_FALSE(tables.t_table.valid);
    EXPECT_FALSE(tables.y_table.valid);
}

TEST_F(ConnectionTest, DiscoveryTakesTheFirstGadgetThatOpens) {
    attach();
    // Cleared so that success is shown by locate_unit_port setting it again.
    link.port_found = false;
    // The entries are tried in order: COM3's description is not a gadget's, "busy" does not open,
    // "sim" is the attached unit, and "other" comes after it.
    sim_ports_set({{"COM3", "Communications Port (COM3)"},
                   {"busy", "Gadget Serial (COM4)"},
                   {"sim", "Gadget Serial (COM12)"},
                   {"other", "Gadget Serial (COM13)"}});
    const uint64_t start = now_ms();
    EXPECT_TRUE(locate_unit_port(link));
    // A successful search costs exactly 100 ms of virtual time.
    EXPECT_EQ(now_ms() - start, 100u);
    EXPECT_EQ(link.port_name, "sim");
    EXPECT_TRUE(link.port_found);
    EXPECT_TRUE(link.current_link_seen);
    EXPECT_FALSE(sim_port_is_open()) << "the probe closes the port again";

    // Holding the port open ourselves leaves the probe no gadget it can open.
    ASSERT_TRUE(unit_open_port(link));
    const uint64_t again = now_ms();
    EXPECT_FALSE(locate_unit_port(link)) << "the only gadget is held open";
    // A failed search takes 100 + 3 × 250 = 850 ms.
    EXPECT_EQ(now_ms() - again, 100u + 3 * 250u);
    EXPECT_FALSE(link.port_found);
    // current_link_seen stays set although no port was found.
    EXPECT_TRUE(link.current_link_seen);

    unit_close_port(link);
    // The same device under a description without "Gadget Serial" is not taken.
    sim_ports_set({{"sim", "USB Serial Device (COM5)"}});
    EXPECT_FALSE(locate_unit_port(link));
}
