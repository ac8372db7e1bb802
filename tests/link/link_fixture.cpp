/*
 * Runs each link test against a simulated unit on the in-process port and a virtual clock. SetUp
 * resets the clock, the scripted window, the ports and the link module's state. attach swaps in a
 * fresh SimUnit as if discovery had found "sim", open also opens the port, and replying gives a
 * unit whose sole answer to "RP" is a given byte string. TearDown closes the port and the staging
 * file. It then fails the test on any anomaly the simulated port logged, or any message box the
 * script still expected.
 */
#include "link/link_fixture.h"

#include <algorithm>
#include <cstdio>

#include "link/commands.h"
#include "link/connection.h"
#include "link/serial.h"
#include "output/status.h"
#include "platform/clock.h"
#include "support/fixtures/bytes.h"
#include "support/scripted_window.h"
#include "support/sim_port.h"
#include "support/unit_link_reset.h"
#include "support/virtual_clock.h"
#include "unit/identity.h"
#include "unit/model.h"

void LinkTest::SetUp() {
    // The clock starts at a fixed time, so elapsed-time checks give the same result on every run.
    virtual_clock_reset(1'000'000);
    script_reset();
    sim_ports_reset();
    reset_unit_link_state();
}

void LinkTest::TearDown() {
    unit_close_port(link);
    staging_close(link);
    // Taken only after the port and staging are closed, so the report covers the whole
    // conversation.
    const std::string anomalies = sim_port_finish();
    EXPECT_TRUE(anomalies.empty()) << anomalies << (unit ? unit->transcript_text() : "");
    sim_ports_reset();
    virtual_clock_on_sleep(nullptr);
    EXPECT_EQ(script_pending(), 0u) << "expected message boxes were not shown";
}

SimUnit& LinkTest::attach(SimConfig config) {
    auto fresh = std::make_unique<SimUnit>(std::move(config));
    sim_port_attach(fresh.get());
    // The previous unit is destroyed here, after the port already points at the fresh one.
    unit = std::move(fresh);
    link.port_found = true;
    link.port_name = "sim";
    return *unit;
}

SimUnit& LinkTest::open(SimConfig config) {
    attach(std::move(config));
    EXPECT_TRUE(unit_open_port(link));
    return *unit;
}

SimUnit& LinkTest::replying(std::string bytes) {
    SimConfig config;
    config.parameters = {std::move(bytes)};
    // An empty line end, so the unit sends the bytes exactly as given.
    config.line_end = "";
    open(std::move(config));
    EXPECT_TRUE(unit_send_command(link, "RP\r\n"));
    return *unit;
}

void LinkTest::pull_cable() {
    // A limit of zero makes the very next byte the unit receives pull the cable; that byte is the
    // one sent below.
    unit->config().faults.cable_pulled_after = 0;
    const uint8_t any = 0;
    unit->receive(&any, 1, now_ms());
    ASSERT_FALSE(unit->connected());
}

void LinkTest::watch_window_gaps(std::function<void()> at_yield) {
    last_yield_at_ = now_ms();
    longest_gap_ = 0;
    script_on_yield([this, at_yield = std::move(at_yield)] {
        // The stretch ends at this yield and is measured from the previous one.
        longest_gap_ = std::max(longest_gap_, now_ms() - last_yield_at_);
        last_yield_at_ = now_ms();
        if (at_yield) at_yield();
    });
}

// Also counts the stretch still open since the last yield.
uint64_t LinkTest::longest_window_gap() const { return std::max(longest_gap_, now_ms() - last_yield_at_); }

bool LinkTest::transcript_has(std::string_view text) const { return transcript_count(text) > 0; }

int LinkTest::transcript_count(std::string_view text) const {
    int n = 0;
    for (const SimEvent& e : unit->transcript()) n += e.text == text;
    return n;
}

std::string table_digits(const std::string& table, std::size_t per_line, std::string_view gap) {
    std::string digits;
    for (char byte : table) {
        char pair[3];
        // Two lower-case digits per byte, e.g. 0x5A gives "5a".
        std::snprintf(pair, sizeof pair, "%02x", uint8_t(byte));
        digits += pair;
    }
    std::string text;
    // Splits the digits into slices of per_line, with gap between slices and none after the last.
    // For example, 520 digits at 32 per line give 17 slices, the last of 8 digits.
    for (std::size_t i = 0; i < digits.size(); i += per_line) {
        if (i > 0) text += gap;
        text += digits.substr(i, per_line);
    }
    return text;
}

std::string checked_table(uint8_t seed) {
    std::string table = filler_bytes(256, seed);
    table.resize(260);
    // Bytes 256 to 259 take the big-endian CRC register of the first 256 bytes.
    set_be32(table, 256, crc_register_of(std::string_view(table).substr(0, 256)));
    return table;
}
