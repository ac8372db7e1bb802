// Reply lines, judging replies, the load-mode opening and the baud commands.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/image.h"
#include "link/commands.h"
#include "link/link_fixture.h"
#include "link/serial.h"
#include "link/staging.h"
#include "output/log.h"
#include "platform/clock.h"
#include "support/fixtures/bytes.h"
#include "support/fixtures/load_image_builder.h"
#include "support/scripted_window.h"
#include "support/sim_port.h"
#include "support/temp_dir.h"

namespace {
class CommandsTest : public LinkTest {
protected:
    // Reads into 256 bytes, which caps a line at 254 characters. Every case with a negative result
    // expects empty text.
    std::string read_line(uint32_t limit_ms, int& result) {
        char line[256];
        result = unit_read_line(link, line, sizeof line, limit_ms);
        return line;
    }
    // The notes of a control block the unit did not take, each an OK box.
    std::size_t control_block_notes() const {
        // Every question asked of the technician must be this OK note, so the count is also the
        // number of questions.
        std::size_t notes = 0;
        for (const ScriptedTechnician::Question& q : technician.questions) {
            EXPECT_EQ(q.text, "Control Block write error");
            EXPECT_EQ(q.caption, "Note");
            EXPECT_EQ(q.buttons, BoxButtons::ok);
            ++notes;
        }
        return notes;
    }
};

// 300 distinct-looking characters without a line end.
std::string long_reply() {
    std::string text;
    // Cycles A to Z, so a dropped or repeated character shifts the text and fails the comparison.
    for (int i = 0; i < 300; ++i) text += char('A' + i % 26);
    return text;
}
}  // namespace

TEST_F(CommandsTest, ReplyLines) {
    struct Read {
        int result;
        std::string text;
    };
    struct Case {
        const char* name;
        std::string unit_sends;
        uint32_t limit_ms;
        std::vector<Read> reads;
    };
    const std::string long_text = long_reply();
    // The result is the kept length: leading white space and control bytes are skipped, and a lone
    // CR or LF ends a line. Of 300 characters without an end, the first read gives 254, index 254
    // is lost, and the second read gives the 45 after it: 254 + 1 + 45 = 300. With limit 0,
    // nothing waiting gives -2 and white space only gives -3, unlike the -1 of a time-out.
    const std::vector<Case> cases = {
        {"two lines ended by CR LF", "OK\r\nNO\r\n", 500, {{2, "OK"}, {2, "NO"}}},
        {"lines ended by LF alone", "OK\nNO\n", 500, {{2, "OK"}, {2, "NO"}}},
        {"leading white space and control bytes", "\n \t\x01OK then\r", 500, {{7, "OK then"}}},
        {"an empty line", "\r\nOK\r\n", 500, {{0, ""}, {2, "OK"}}},
        {"300 characters without a line end", long_text, 500,
         {{254, long_text.substr(0, 254)}, {45, long_text.substr(255)}}},
        {"nothing within the limit", "", 500, {{-1, ""}}},
        {"limit 0: a line", "  OK\r", 0, {{2, "OK"}}},
        {"limit 0: nothing", "", 0, {{-2, ""}}},
        {"limit 0: white space only", "  ", 0, {{-3, ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        replying(c.unit_sends);
        for (const Read& r : c.reads) {
            int result = 0;
            EXPECT_EQ(read_line(c.limit_ms, result), r.text);
            EXPECT_EQ(result, r.result);
        }
    }
}

TEST_F(CommandsTest, LineReadsEndAtTheirLimitOrAtOnce) {
    SimConfig silent;
    silent.faults.silent = true;
    open(silent);
    int result = 0;
    uint64_t start = now_ms();
    read_line(1234, result);
    EXPECT_EQ(result, -1);
    // A unit that never answers makes the read take exactly its limit on now_ms.
    EXPECT_EQ(now_ms() - start, 1234u);

    replying("OK\r\n");
    // A set abort_requested ends the read at once with -1, even though a reply is waiting.
    link.abort_requested = true;
    start = now_ms();
    read_line(5000, result);
    EXPECT_EQ(result, -1);
    EXPECT_EQ(now_ms() - start, 0u);

    link.abort_requested = false;
    replying("");
    // A pulled cable ends even a 120-second read at once.
    pull_cable();
    start = now_ms();
    read_line(120000, result);
    EXPECT_EQ(result, -1);
    EXPECT_EQ(now_ms() - start, 0u);
}

// The unit sends its reply line one byte every 100 ms: the line ends at the
// caller's limit however long the unit keeps trickling.
TEST_F(CommandsTest, ReplyLineEndsAtItsLimitHoweverTheUnitPacesIt) {
    struct Case {
        uint32_t limit_ms;
        std::size_t length;
    };
    // The whole reply "MaxSpeed 0x000001" is 17 characters, so the 2500 ms limit keeps all of it,
    // while 500 ms keeps only the first 6.
    for (const Case c : {Case{500, 6}, Case{2500, 17}}) {
        SCOPED_TRACE(c.limit_ms);
        SimConfig config;
        config.parameters = {"MaxSpeed 0x000001"};
        config.faults.trickle_ms = 100;
        open(config);
        ASSERT_TRUE(unit_send_command(link, "RP\r\n"));
        const uint64_t start = now_ms();
        int result = 0;
        const std::string line = read_line(c.limit_ms, result);
        // The read may end before its limit but never after it.
        EXPECT_LE(now_ms() - start, c.limit_ms);
        EXPECT_EQ(result, int(c.length));
        EXPECT_EQ(line, std::string("MaxSpeed 0x000001").substr(0, c.length));
    }
}

// Judging asks nothing and leaves the port open: the procedure asks.
TEST_F(CommandsTest, ReplyVerdicts) {
    struct Case {
        const char* reply;
        int read_result;
        ReplyVerdict verdict;
    };
    // Only an exact "OK" prefix is accepted; lower-case "ok" is refused. "OK: Ready for commands."
    // counts as restarted even though it starts with OK. A read result of -1 is a time-out
    // whatever text is passed.
    const std::vector<Case> cases = {
        {"OK", 2, ReplyVerdict::accepted},
        {"OK: Entering mode", 17, ReplyVerdict::accepted},
        {"ok", 2, ReplyVerdict::refused},
        {"NO: mode refused", 16, ReplyVerdict::refused},
        {"", -1, ReplyVerdict::timed_out},
        {"OK", -1, ReplyVerdict::timed_out},
        {"OK: Ready for commands.", 23, ReplyVerdict::restarted},
    };
    TempDir dir;
    log_open_path(dir.file("Loader.LOG"));
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        EXPECT_EQ(judge_reply(c.reply, c.read_result, "OK"), c.verdict);
        // Judging a reply never closes the port.
        EXPECT_TRUE(sim_port_is_open());
    }
    log_close();
    std::string log = read_whole_file(dir.file("Loader.LOG"));
    std::erase(log, '\r');  // text mode on Windows adds its own
    EXPECT_NE(log.find("Unit sent 'OK: Entering mode'\n"), std::string::npos);
    EXPECT_EQ(log.find("Unit sent ''"), std::string::npos) << "a time-out is no reply";
}

TEST_F(CommandsTest, LoadModeOpening) {
    struct Case {
        const char* name;
        int mode;
        SimFaults faults;
        ModeEnd end;
        ReplyVerdict verdict;
        const char* unit_saw;
    };
    SimFaults refused;
    refused.refused_modes = "T";
    SimFaults unanswered;
    unanswered.unanswered = {"M"};
    const std::vector<Case> cases = {
        {"binary transfer", LOAD_BINARY, {}, ModeEnd::ready, ReplyVerdict::accepted, "C block 256 bytes at 0x00000000"},
        {"refused", LOAD_TERRAIN, refused, ModeEnd::not_answered, ReplyVerdict::refused, "T"},
        {"no reply", LOAD_AIRPORT, unanswered, ModeEnd::not_answered, ReplyVerdict::timed_out, "M"},
    };
    const std::string block = control_block_for(IMAGE_SYSTEM_PROGRAM, "");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimConfig config;
        config.faults = c.faults;
        open(config);
        const ModeOpening opening = enter_load_mode(link, technician, c.mode, reinterpret_cast<const uint8_t*>(block.data()));
        EXPECT_EQ(opening.end, c.end);
        EXPECT_EQ(opening.verdict, c.verdict);
        EXPECT_TRUE(transcript_has(c.unit_saw)) << unit->transcript_text();
    }
}

// The unit answers the control block at once, while its last byte is still
// being written: the answer is still the next reply line.
TEST_F(CommandsTest, TheAnswerToTheControlBlockIsTheNextLine) {
    open();
    const std::string block = control_block_for(IMAGE_SYSTEM_PROGRAM, "abc");
    ASSERT_EQ(enter_load_mode(link, technician, LOAD_BINARY, reinterpret_cast<const uint8_t*>(block.data())).end, ModeEnd::ready);
    char line[32];
    // The reply that came while the block was still going out is read as the next line, "OK", and
    // the link can then still write.
    EXPECT_EQ(unit_read_line(link, line, sizeof line, 5000), 2);
    EXPECT_STREQ(line, "OK");
    EXPECT_TRUE(unit_write_all(link, "abc", 3));
}

TEST_F(CommandsTest, ControlBlockFailureReconnectsOrAbandons) {
    SimConfig config;
    config.faults.cable_pulled_after = 2 + 50;  // "P\r" and part of the control block
    open(config);
    const std::string block = control_block_for(IMAGE_SYSTEM_PROGRAM, "");
    const uint64_t start = now_ms();
    // The pulled cable makes the opening abandoned after one note, and abort_requested is set for
    // the caller.
    EXPECT_EQ(enter_load_mode(link, technician, LOAD_BINARY, reinterpret_cast<const uint8_t*>(block.data())).end,
              ModeEnd::abandoned);
    EXPECT_EQ(control_block_notes(), 1u);
    EXPECT_TRUE(link.abort_requested);
    // The reopen, then twenty reconnection attempts, each with six opens 500 ms
    // apart, of a port that is gone.
    EXPECT_EQ(now_ms() - start, 1000u + 2500u + 20 * (250u + 2500u + 250u + 500u));
}

// The unit reconnects every time but stays busy on every control block.
TEST_F(CommandsTest, RefusedControlBlockIsGivenUpAfterThreeRounds) {
    SimConfig config;
    config.pacing.nak_every = 1;
    // Each block is refused, and the unit stays busy 1000 ms longer than ack_wait_limit_ms, so no
    // wait for an answer can succeed.
    config.pacing.busy_ms = ack_wait_limit_ms + 1000;
    open(config);
    // The wake-up of each reconnection reaches a unit still taking the block.
    sim_port_expect_anomaly("header check mismatch");
    const uint64_t start = now_ms();
    // Ends an endless retry, so that the test reports it instead of hanging.
    script_on_yield([start, this] {
        if (now_ms() - start > 600000) link.abort_requested = true;
    });
    const std::string block = control_block_for(IMAGE_SYSTEM_PROGRAM, "");
    EXPECT_EQ(enter_load_mode(link, technician, LOAD_BINARY, reinterpret_cast<const uint8_t*>(block.data())).end,
              ModeEnd::abandoned);
    // The guard never fired, so the three rounds ended on their own: three notes, three "P"
    // commands, and the port closed.
    EXPECT_FALSE(link.abort_requested);
    EXPECT_EQ(control_block_notes(), 3u);
    EXPECT_EQ(transcript_count("P"), 3) << unit->transcript_text();
    EXPECT_FALSE(sim_port_is_open());
}

// Bytes with nowhere to go are not sent: the earlier-generation writers fail.
TEST_F(CommandsTest, EarlierGenerationWritersFailWithNoStagingStream) {
    SimConfig earlier;
    earlier.generation = 1;
    open(earlier);
    const std::string block = control_block_for(IMAGE_SYSTEM_PROGRAM, "");
    const auto* control = reinterpret_cast<const uint8_t*>(block.data());
    // A generation-1 unit without a staging stream fails both block writes, whatever their length.
    EXPECT_EQ(send_block_serial(link, 'C', control, 256, 0), BlockEnd::write_failed);
    EXPECT_EQ(send_block_serial(link, 'E', control, 0, 0), BlockEnd::write_failed);
    const ModeOpening opening = enter_load_mode_serial(link, technician, LOAD_BINARY, control);
    EXPECT_EQ(opening.end, ModeEnd::not_answered);
    EXPECT_EQ(opening.verdict, ReplyVerdict::timed_out) << "a mode command not written is asked about as unanswered";
    EXPECT_FALSE(transcript_has("C block 256 bytes at 0x00000000")) << unit->transcript_text();
}

TEST_F(CommandsTest, BaudCommandsGoToTheStagingStreamOnly) {
    TempDir dir;
    open();
    ASSERT_TRUE(staging_open_file(link, dir.file("temp.dat")));
    EXPECT_EQ(send_baud_command(link, 115200), BaudCommand::sent);
    // 12345 is not a known rate, and nothing is written for it.
    EXPECT_EQ(send_baud_command(link, 12345), BaudCommand::no_such_rate);
    // From a setting of 115200 the lower command sends 57600 and leaves baud_setting as it was, so
    // sending it twice writes the same line twice.
    EXPECT_EQ(send_lower_baud_command(link), BaudCommand::sent);
    EXPECT_EQ(link.baud_setting, 115200u) << "the lower rate sent is not the setting";
    EXPECT_EQ(send_lower_baud_command(link), BaudCommand::sent);
    link.baud_setting = 9600;
    // Settings of 9600 and 4800 have no lower rate to send.
    EXPECT_EQ(send_lower_baud_command(link), BaudCommand::no_such_rate);
    link.baud_setting = 4800;
    EXPECT_EQ(send_lower_baud_command(link), BaudCommand::no_such_rate);
    staging_close(link);
    // Each command in the file ends in a lone CR, and the refused rates left nothing there.
    EXPECT_EQ(read_whole_file(dir.file("temp.dat")), "BR 115200\rBR 57600\rBR 57600\r");
    // While the staging stream is a file, nothing reaches the unit.
    EXPECT_FALSE(transcript_has("BR 115200"));

    // After staging_close there is no stream, so neither command is sent.
    EXPECT_EQ(send_baud_command(link, 38400), BaudCommand::not_sent) << "no stream: nowhere to write";
    link.baud_setting = 57600;
    EXPECT_EQ(send_lower_baud_command(link), BaudCommand::not_sent);
    staging_open_port(link);
    // Once the staging stream is the port, the same command reaches the unit.
    EXPECT_EQ(send_baud_command(link, 19200), BaudCommand::sent);
    EXPECT_TRUE(transcript_has("BR 19200")) << unit->transcript_text();
}

TEST_F(CommandsTest, EarlierGenerationOpeningThroughThePort) {
    SimConfig earlier;
    earlier.generation = 1;
    open(earlier);
    std::string block = control_block_for(IMAGE_SYSTEM_PROGRAM, "");
    set_be32(block, 8, 1024);  // the image length of an earlier-generation image
    staging_open_port(link);
    EXPECT_EQ(enter_load_mode_serial(link, technician, LOAD_BINARY, reinterpret_cast<const uint8_t*>(block.data())).end,
              ModeEnd::ready);
    // An earlier-generation opening through the port ends ready even though the unit's reply is
    // recorded as "no response".
    EXPECT_STREQ(link.unit_reply.data(), "no response");
    EXPECT_TRUE(transcript_has("P"));
    EXPECT_TRUE(transcript_has("C block 256 bytes at 0x00000000")) << unit->transcript_text();

    open(earlier);
    EXPECT_TRUE(unit_send_command(link, "ZT 400\r\n"));
    char line[256];
    // The unit answers "ZT 400" with a two-character line before the terrain opening is tried.
    EXPECT_EQ(unit_read_line(link, line, sizeof line, 2050), 2);
    EXPECT_EQ(enter_load_mode_serial(link, technician, LOAD_TERRAIN, reinterpret_cast<const uint8_t*>(block.data())).end,
              ModeEnd::ready);
    EXPECT_TRUE(transcript_has("T")) << "modes other than system software are sent as commands";
}
