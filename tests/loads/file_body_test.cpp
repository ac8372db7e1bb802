/*
 * Drives send_file_body and checksum_file for a database body through a test page, against a
 * simulated unit on the fixture's link. Each test puts its work in g_run. body_page_handler starts
 * that work from a command posted when the page opens, and ends the page with 1 when it returns.
 * The page's Cancel button sets abort_requested on the link held in g_body_link.
 * FileBodyTest::send first enters load mode with a sealed control block and reads the unit's OK,
 * so the body is what the unit expects next; verdict then reads the unit's answer to it.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "formats/byte_order.h"
#include "formats/crc.h"
#include "formats/file_pieces.h"
#include "link/commands.h"
#include "link/link_fixture.h"
#include "link/serial.h"
#include "loads/database_protocol.h"
#include "loads/file_body.h"
#include "loads/page_technician.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "support/scripted_pages.h"
#include "support/sim_port.h"
#include "support/temp_dir.h"

namespace {
constexpr int BODY_PAGE = 900;
constexpr int ID_CANCEL_BUTTON = 2;
// The tests read the bar and the transfer line back after the page closes, and the scripts click
// the Cancel button.
const ControlDecl body_controls[] = {
    ControlDecl{ID_PROGRESS, ControlKind::progress, "", 5, 5, 190, 10},
    ControlDecl{ID_TRANSFER_LINE, ControlKind::static_text, "", 5, 20, 190, 10},
    ControlDecl{ID_CANCEL_BUTTON, ControlKind::button, "Cancel", 5, 40, 50, 14},
};
const PageLayout body_page{BODY_PAGE, "Body", 200, 100, true, body_controls};

std::function<void(Page)> g_run;
// The link of the body being sent, which the page's Cancel stops.
Link* g_body_link = nullptr;

void body_page_handler(Page page, PageEvent event, int id) {
    if (event == PageEvent::open) {
        // The range 0 to 1000 is the scale the scripts and checks use: 1000 at the end, and Cancel
        // clicked once the bar passes 300.
        progress_set_range(page, ID_PROGRESS, 0, 1000);
        // The work is not run here in the open event. It runs from the handling of this posted
        // command, once the page has opened.
        page_post_command(page, 100);
    } else if (event == PageEvent::command && id == 100) {
        g_run(page);
        page_end(page, 1);
    } else if (event == PageEvent::command && id == ID_CANCEL_BUTTON) {
        // g_body_link is set in SetUp, so Cancel reaches the same link that the running send or
        // checksum reads.
        g_body_link->abort_requested = true;
    }
}

// Byte i is (7*i + i/251) mod 256, so the pattern does not simply repeat every 256 bytes, and a
// piece stored out of place changes the data compared.
std::string pattern_bytes(std::size_t n) {
    std::string bytes(n, '\0');
    for (std::size_t i = 0; i < n; ++i) bytes[i] = char((i * 7 + i / 251) & 0xFF);
    return bytes;
}

// The CRC of the whole string, through the crc_begin, crc_add_span, crc_end sequence. It seals the
// control block and is the value checksum_file is compared with.
uint32_t checksum_of(const std::string& bytes) {
    uint32_t reg = 0;
    crc_begin(reg);
    crc_add_span(reg, bytes.data(), bytes.size());
    return crc_end(reg);
}

// Sends `bytes` as a database body to the unit, after its mode and control
// block, through send_file_body on a page; `actions` are the technician's.
class FileBodyTest : public LinkTest {
protected:
    void SetUp() override {
        LinkTest::SetUp();
        g_body_link = &link;
    }
    PassResult send(const std::string& bytes, std::vector<TechAction> actions = {}, BodyPacing pacing = {}) {
        // The file stays open in file_ after send returns, so a test can still ask how far it was
        // read.
        path_ = dir_.write("body.bin", bytes);
        file_ = open_binary(path_);
        // The control block carries the body size and is sealed with the body's own CRC, so the
        // unit can judge the body it then receives.
        ControlBlock block = database_control_block("a424_database.bin", "", bytes.size(), 0);
        seal_control_block(block, checksum_of(bytes));
        EXPECT_EQ(enter_load_mode(link, technician, LOAD_BINARY, block.data()).end, ModeEnd::ready);
        char line[64];
        // The unit's OK to the control block must be read, within 5 s, before the body starts.
        EXPECT_GE(unit_read_line(link, line, sizeof line, 5000), 0);
        EXPECT_STREQ(line, "OK");
        PassResult result;
        g_run = [&](Page page) {
            PageTechnician technician(page);
            TransferProgress progress{&technician};
            // `result` is filled in during page_run and returned once the page has ended.
            result = send_file_body(link, file_.get(), bytes.size(), progress, pacing);
        };
        script_page(BODY_PAGE, std::move(actions));
        EXPECT_EQ(page_run(body_page, body_page_handler), 1);
        return result;
    }
    // The unit's verdict on the body.
    std::string verdict() {
        char line[64];
        // Waits up to 20 s. No answer gives "none", which no test expects.
        if (unit_read_line(link, line, sizeof line, 20000) < 0) return "none";
        return line;
    }

    TempDir dir_;
    std::string path_;
    FilePtr file_;
};

TEST_F(FileBodyTest, TheWholeFileGoesOutInPiecesWithProgressToTheEnd) {
    open();
    // Three pieces plus 3392 bytes make the 200000 of the expected transfer line, so
    // body_piece_size is 65536 and the last piece is short.
    const std::string bytes = pattern_bytes(3 * body_piece_size + 3392);
    const PassResult r = send(bytes);
    EXPECT_EQ(r.end, PassEnd::done);
    EXPECT_EQ(r.bytes, bytes.size());
    EXPECT_FALSE(r.unit_error);
    EXPECT_EQ(verdict(), "OK");
    ASSERT_EQ(unit->loads().size(), 1u);
    EXPECT_EQ(unit->loads()[0].data, std::vector<uint8_t>(bytes.begin(), bytes.end()));
    EXPECT_EQ(page_control(BODY_PAGE, ID_PROGRESS).position, 1000);
    EXPECT_EQ(page_control(BODY_PAGE, ID_TRANSFER_LINE).text, "Transferring 200000 of 200000 bytes");
}

TEST_F(FileBodyTest, UnitErrorTextIsCollectedOverTheWholeBody) {
    // One error mid-body and one at the last byte. Either way, the unstaged send finishes, flags
    // unit_error, and the unit still answers OK.
    for (const long at : {70000L, 199999L}) {
        SCOPED_TRACE(at);
        SimConfig config;
        config.faults.err_at_body_byte = at;
        open(config);
        const PassResult r = send(pattern_bytes(200000));
        EXPECT_EQ(r.end, PassEnd::done);
        EXPECT_TRUE(r.unit_error);
        EXPECT_EQ(verdict(), "OK");
        EXPECT_TRUE(sim_port_finish().empty());
        // Each iteration calls open() again, so the port is closed and the link reset before the
        // next one.
        unit_close_port(link);
        link = Link{};
    }
}

TEST_F(FileBodyTest, TheStagedSendStopsAfterThePieceTheUnitRefused) {
    SimConfig config;
    config.faults.err_at_body_byte = 70000;
    open(config);
    const uint64_t start = now_ms();
    const PassResult r = send(pattern_bytes(400000), {}, BodyPacing{250, true});
    EXPECT_EQ(r.end, PassEnd::unit_error);
    // Byte 70000 lies in the second piece (65536 to 131071), so exactly two pieces went out before
    // the send stopped.
    EXPECT_EQ(r.bytes, 2 * body_piece_size);
    // The elapsed time must cover at least 250 ms for each of the two pieces sent.
    EXPECT_GE(now_ms() - start, 500u);
    sim_port_expect_anomaly("body incomplete");
    EXPECT_EQ(verdict().rfind("ERR: body incomplete", 0), 0u);
}

TEST_F(FileBodyTest, CancelAndAPulledCableEndTheBodyAtThePiece) {
    open();
    // Cancel is clicked once the bar passes 300 of 1000, about 300000 of the million bytes.
    PassResult r = send(pattern_bytes(1000000), {tech::click(ID_CANCEL_BUTTON).when_progress_passes(ID_PROGRESS, 300)});
    EXPECT_EQ(r.end, PassEnd::cancelled);
    EXPECT_LT(r.bytes, 500000u);
    // Cancel takes effect between pieces, so the count sent is a whole number of pieces.
    EXPECT_EQ(r.bytes % body_piece_size, 0u);
    sim_port_expect_anomaly("body incomplete");
    // The request set by Cancel stays on the shared link, so it is cleared before the verdict is
    // read over it.
    link.abort_requested = false;
    EXPECT_EQ(verdict().rfind("ERR: body incomplete", 0), 0u);
    EXPECT_TRUE(sim_port_finish().empty());
    unit_close_port(link);
    link = Link{};

    SimConfig config;
    config.faults.cable_pulled_after = 300000;
    open(config);
    const uint64_t start = now_ms();
    r = send(pattern_bytes(1000000));
    // A pulled cable ends the send as write_failed before byte 300000, within 6 s. The file was
    // read less than 400000 bytes in.
    EXPECT_EQ(r.end, PassEnd::write_failed);
    EXPECT_LT(r.bytes, 300000u);
    EXPECT_LT(now_ms() - start, 6000u);
    EXPECT_LT(file_tell(file_.get()), 400000);
}

TEST_F(FileBodyTest, ChecksumPassShowsItsProgressAndRewinds) {
    TempDir dir;
    const std::string bytes = pattern_bytes(5 * body_piece_size + 17);
    FilePtr file = open_binary(dir.write("data.bin", bytes));
    // The file starts 1000 bytes in. The checksum must still cover it from the start and leave it
    // rewound to 0.
    std::fseek(file.get(), 1000, SEEK_SET);
    uint32_t checksum = 0;
    PassResult r;
    g_run = [&](Page page) {
        PageTechnician technician(page);
        TransferProgress progress{&technician};
        r = checksum_file(link, file.get(), bytes.size(), checksum, &progress);
    };
    script_page(BODY_PAGE, {});
    ASSERT_EQ(page_run(body_page, body_page_handler), 1);
    EXPECT_EQ(r.end, PassEnd::done);
    EXPECT_EQ(checksum, checksum_of(bytes));
    EXPECT_EQ(std::ftell(file.get()), 0);
    // Five pieces plus 17 bytes is 327697 with 65536-byte pieces.
    EXPECT_EQ(page_control(BODY_PAGE, ID_TRANSFER_LINE).text, "Checking integrity on 327697 of 327697 bytes");

    uint32_t empty = 0;
    FilePtr nothing = open_binary(dir.write("empty.bin", ""));
    // An empty file with no progress object still ends done, and its checksum is 1.
    EXPECT_EQ(checksum_file(link, nothing.get(), 0, empty, nullptr).end, PassEnd::done);
    EXPECT_EQ(empty, 1u);

    g_run = [&](Page page) {
        PageTechnician technician(page);
        TransferProgress progress{&technician};
        r = checksum_file(link, file.get(), bytes.size(), checksum, &progress);
    };
    // The same checksum run is cancelled partway through, so it ends cancelled with fewer bytes
    // than the file holds.
    script_page(BODY_PAGE, {tech::click(ID_CANCEL_BUTTON).when_progress_passes(ID_PROGRESS, 300)});
    ASSERT_EQ(page_run(body_page, body_page_handler), 1);
    EXPECT_EQ(r.end, PassEnd::cancelled);
    EXPECT_LT(r.bytes, bytes.size());
}
}  // namespace
