// The earlier-generation loads against the strict simulated unit: airport
// data and terrain over answered blocks, system software from the ".hex"
// image, the flash write, the technician's answers to refusals, and a cable
// pulled in the middle. The inputs come through the setup page either way.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/page_layouts.h"
#include "app/run_record.h"
#include "app/transfer_page.h"
#include "app/wizard_fixture.h"
#include "catalogue/earlier_generation_files.h"
#include "catalogue/load_preparation.h"
#include "catalogue/parameter_file.h"
#include "formats/byte_order.h"
#include "formats/crc.h"
#include "formats/map_file.h"
#include "link/connection.h"
#include "link/discovery.h"
#include "link/serial.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "records/history_file.h"
#include "setup/job_preparation.h"
#include "setup/setup_layout.h"
#include "setup/setup_page.h"
#include "support/text_checks.h"
#include "support/fixtures/bytes.h"
#include "support/fixtures/catalogue_files.h"
#include "support/fixtures/database_builder.h"
#include "support/scripted_pages.h"
#include "support/scripted_window.h"
#include "support/sim_port.h"
#include "unit/identity.h"

namespace {
// Relocation base given to the simulated unit's P table. The airport test expects each relocated
// control-block word to be raised by this value plus 256. Its "relocated before" case builds its
// file with that sum already applied.
constexpr uint32_t relocation_base = 0x00100000;

// Copies part of a string into bytes. By default it copies the whole string. std::string::substr
// clips a count that runs past the end, and throws std::out_of_range when from exceeds the size.
// For example, bytes_of(image, 256) yields everything after a 256-byte control block.
std::vector<uint8_t> bytes_of(const std::string& s, std::size_t from = 0, std::size_t n = std::string::npos) {
    const std::string part = s.substr(from, n);
    return {part.begin(), part.end()};
}

// Returns the CRC register after the first n bytes, without the finishing step. The checksum word
// stored at offset 252 of a relocated control block is compared against this unfinished value. n
// must not exceed bytes.size(), and it is narrowed to int32_t for crc_add_bytes.
uint32_t raw_register(const std::vector<uint8_t>& bytes, std::size_t n) {
    uint32_t reg;
    crc_begin(reg);
    crc_add_bytes(reg, bytes.data(), int32_t(n));
    return reg;
}

// Finished checksum of a whole string: the register over every byte, then crc_end. This is the
// form the load history is expected to record for each file.
uint32_t final_checksum(const std::string& bytes) { return crc_end(raw_register(bytes_of(bytes), bytes.size())); }

// A file of a record as one line: path, size and checksum.
std::string file_line(const std::string& path, uint64_t size, std::optional<uint32_t> checksum) {
    // The buffer starts as "null" and stays so when no checksum was recorded. Otherwise it holds
    // eight upper-case hex digits, so file_line("a.bin", 2500, 0x1A2B) gives "a.bin 2500
    // 00001A2B".
    char sum[16] = "null";
    if (checksum) std::snprintf(sum, sizeof sum, "%08X", unsigned(*checksum));
    return path + " " + std::to_string(size) + " " + sum;
}

}  // namespace

// Fixture for earlier-generation loads. Each helper prepares one stage (unit, setup or job,
// transfer, history), and tests call them in that order: earlier_unit, then setup or
// choose_database, then transfer, then the readers.
class EarlierLoads : public WizardTest {
protected:
    // Whatever config a test passes keeps its faults and timings. The generation, hardware id and
    // relocation base are always overwritten here, so a test that needs another hardware id
    // changes unit->config() afterwards.
    SimUnit& earlier_unit(SimConfig config = {}) {
        config.generation = 1;
        config.p_table.hardware_id = 0x12345FFF;
        config.p_table.relocation_base = relocation_base;
        return attach_unit(config);
    }

    // The setup page on the earlier-generation link (files typed into its
    // boxes) or, when the unit was found on the "Gadget Serial" port, on the
    // current-generation link (files from the catalogue).
    void setup(bool current_way, std::vector<TechAction> actions) {
        // current_link_seen is set before the page starts, because the page picks its way from it.
        // Next is appended after the caller's actions, so boxes are filled and choices clicked
        // before the page is left.
        link.current_link_seen = current_way;
        setup_page_start(dir.path(), "", "Uploader");
        actions.push_back(tech::click(ID_SETUP_NEXT));
        script_page(SETUP_PAGE, std::move(actions));
        ASSERT_EQ(DoSetup(link, job), ID_SETUP_NEXT);
    }

    // What the earlier-generation setup page's Next does with the technician's
    // choice of a database file (its airport and terrain choices stay
    // disabled while no model is detected, as on an earlier unit).
    void choose_database(LoaderFunction function, const std::string& path) {
        // Stands in for the setup page's Next on the earlier way. prepare yields either a Job or a
        // Refusal; a Refusal fails the test here, and a Job replaces the fixture's job whole.
        std::variant<Job, Refusal> prepared = prepare(function, {.database_file = path});
        ASSERT_TRUE(std::holds_alternative<Job>(prepared));
        job = std::get<Job>(std::move(prepared));
    }

    // What the waiting page leaves for the transfer page with this unit; the
    // run goes into the load history as the page loop records it.
    int transfer(std::vector<TechAction> actions = {tech::wait(1500), tech::escape()}) {
        // The port is located, then closed again before the page runs. The job is filled as
        // detection of this unit would leave it: generation 1, and a valid P table copied from the
        // simulated unit's own config so the compatibility checks see matching tables.
        EXPECT_TRUE(locate_unit_port(link));
        unit_close_port(link);
        job.unit.unit_generation = 1;
        job.unit.tables.p_table.valid = true;
        const auto p_table = sim_p_table(unit->config());
        std::copy(p_table.begin(), p_table.end(), job.unit.tables.p_table.bytes.begin());
        // port_found is set by hand because the transfer page expects a located port.
        link.port_found = true;
        script_page(TRANSFER_PAGE, std::move(actions));
        // The function is captured before DoTransfer because the transfer can change job.function
        // (terrain moves to LF_TERRAIN_DATA). The run is then recorded under the function it began
        // with.
        const LoaderFunction function = job.function;
        run_record_begins(link);
        // Tests expect 0 after the default scripted wait and Escape, and 1000 when the page ends
        // itself with no scripted actions.
        const int result = DoTransfer(link, job);
        run_record_ends(link, function, job);
        return result;
    }

    // The files of the last run's record, one line each.
    std::vector<std::string> recorded_files() const {
        // The history is read back from the test directory and is expected to parse without
        // warnings. With no records the result is empty; otherwise only the last record's files
        // are listed, in their recorded order.
        const HistoryRead history = read_history(history_path(dir.path()));
        EXPECT_TRUE(history.warnings.empty());
        std::vector<std::string> lines;
        if (history.records.empty()) return lines;
        for (const RecordedFile& f : history.records.back().files) lines.push_back(file_line(f.path, f.size, f.checksum));
        return lines;
    }

    // Whole text of the transfer page's status box, which the tests search for progress and
    // completion lines.
    std::string status() const { return page_control(TRANSFER_PAGE, ID_STATUS_BOX).text; }
    std::string transfer_line() const { return page_control(TRANSFER_PAGE, ID_TRANSFER_LINE).text; }

    // Always writes the same file name, so a later case in one test overwrites the earlier file.
    // The path that dir.write returns is what choose_database is given.
    std::string airport_file(const std::string& file) {
        std::filesystem::create_directories(dir.file("Airport Files"));
        return dir.write("Airport Files/61734-NDB-2301-00017.bin", file);
    }
};

// Covers both kinds of stored control block. pages_reset clears the scripted pages between cases,
// and each case attaches a fresh unit.
TEST_F(EarlierLoads, AirportControlBlockIsRelocatedOnceAndTheDataStoredAsInTheFile) {
    const std::string data = filler_bytes(2500, 7);
    struct Case {
        const char* name;
        std::string file;
        bool relocated_already;
    };
    // The second file is built with relocation_base + 256 already applied, so its words match what
    // relocation would produce.
    const Case cases[] = {{"as built", build_earlier_map_file(data, 0), false},
                          {"relocated before", build_earlier_map_file(data, relocation_base + 256), true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pages_reset();
        SimUnit& sim = earlier_unit();
        const std::string path = airport_file(c.file);
        choose_database(LF_AIRPORT, path);
        EXPECT_EQ(transfer(), 0);

        // Exactly one load is expected. The transcript is printed on failure to show the exchange.
        ASSERT_EQ(sim.loads().size(), 1u) << sim.transcript_text();
        const SimLoad& load = sim.loads()[0];
        ASSERT_TRUE(load.accepted) << load.verdict;
        // The 256 bytes after the map header are the control block as stored in the file.
        const std::vector<uint8_t> info = bytes_of(c.file, map_header_size, 256);
        if (c.relocated_already) {
            EXPECT_EQ(load.control_block, info) << "sent unchanged with its stored checksum";
        } else {
            // The nine words at an 8-byte stride are each raised by relocation_base + 256. A
            // stored 0x00000010, for example, must arrive as 0x00100110.
            for (int i = 0; i < 9; ++i)
                EXPECT_EQ(get_be32(&load.control_block[8 * i]), get_be32(&info[8 * i]) + relocation_base + 256);
            // After relocation the checksum word is recomputed over the block's first 252 bytes.
            // It is compared with the unfinished register, not the crc_end value.
            EXPECT_EQ(get_be32(&load.control_block[252]), raw_register(load.control_block, 252));
            // Bytes 72 to 251 lie past the relocated words and must pass through untouched.
            EXPECT_TRUE(std::equal(info.begin() + 72, info.begin() + 252, load.control_block.begin() + 72));
        }
        // The first 256 bytes of the unit's load image are skipped, and the rest must equal the
        // map file's data section.
        EXPECT_EQ(std::vector<uint8_t>(load.data.begin() + 256, load.data.end()), bytes_of(data));
        EXPECT_TRUE(has(status(), "Load airport data, 2500 bytes\r\n"));
        EXPECT_TRUE(has(status(), "Load airport data complete\r\n"));
        EXPECT_EQ(page_control(TRANSFER_PAGE, ID_OPERATION_TITLE).text, "Load Airport Data Complete");
        // The data section's checksum the control block handed the unit.
        EXPECT_EQ(recorded_files(), std::vector<std::string>{file_line(path, 2500, final_checksum(data))});
    }
}

// Three refused blocks, one flash retry and a 4000 ms flash write make the load both resend blocks
// and repeat the write.
TEST_F(EarlierLoads, AirportBlocksRefusedAreSentAgainAndTheFlashWriteRetried) {
    SimConfig config;
    config.faults.refused_blocks = 3;
    config.faults.flash_retries = 1;
    config.flash_ms = 4000;
    SimUnit& sim = earlier_unit(config);
    const std::string data = filler_bytes(3000, 3);
    choose_database(LF_AIRPORT, airport_file(build_earlier_map_file(data, 0)));
    EXPECT_EQ(transfer(), 0);

    const std::string transcript = sim.transcript_text();
    // Four sends of the first 1024-byte block: three refused, then one accepted.
    EXPECT_EQ(occurrences(transcript, "> D block 1024 bytes at 0x00000100"), 4u) << transcript;
    EXPECT_EQ(occurrences(transcript, "< NO: busy"), 3u);
    EXPECT_EQ(occurrences(transcript, "> W\n"), 2u) << "the unit's Retry repeats the write";
    ASSERT_EQ(sim.loads().size(), 1u);
    EXPECT_TRUE(sim.loads()[0].accepted);
    EXPECT_EQ(std::vector<uint8_t>(sim.loads()[0].data.begin() + 256, sim.loads()[0].data.end()), bytes_of(data));
    const std::string log = log_text();
    // The log's retry count equals the number of refusals.
    EXPECT_TRUE(has(log, "    Retry count 3    ")) << log;
    EXPECT_TRUE(has(log, "Unit sent 'Begin erase'")) << log;
    EXPECT_TRUE(has(log, "Unit sent 'OK: flash written'")) << log;
    EXPECT_TRUE(has(status(), "Writing to flash\r\n"));
}

// The unit garbles its replies at any rate above 57600. Each answer to the lower-rate question is
// tried with a fresh unit.
TEST_F(EarlierLoads, AirportUnitRefusingTenTimesIsOfferedALowerRate) {
    const char* question = "Unit replied with an error\nTry again at lower baud rate?";
    for (bool yes : {true, false}) {
        SCOPED_TRACE(yes ? "Yes" : "No");
        pages_reset();
        SimConfig config;
        config.faults.answers_up_to_baud = 57600;
        SimUnit& sim = earlier_unit(config);
        const std::string data = filler_bytes(1500, 5);
        choose_database(LF_AIRPORT, airport_file(build_earlier_map_file(data, 0)));
        script_expect_box(question, "Error", yes ? BOX_YES : BOX_NO);
        EXPECT_EQ(transfer(), 0);

        const std::string transcript = sim.transcript_text();
        // The lower-rate question comes only after ten garbled replies.
        EXPECT_EQ(occurrences(transcript, "< NO: garbled"), 10u) << transcript;
        if (yes) {
            // On Yes the rate command is followed by N, which restarts the unit's block receiver,
            // and then the refused block is resent and accepted.
            EXPECT_TRUE(has(transcript, "> BR 57600\n# link speed 57600\n> N\n# block receiver restarted\n"
                                        "> D block 1024 bytes at 0x00000100\n< OK\n"))
                << transcript;
            ASSERT_EQ(sim.loads().size(), 1u);
            EXPECT_TRUE(sim.loads()[0].accepted);
            // The log title names 115200 although the command asked for 57600.
            EXPECT_TRUE(has(log_text(), "   Baud Rate Set to 115200   ")) << "the title names the protocol's setting";
            EXPECT_TRUE(has(status(), "Load airport data complete"));
        } else {
            // On No nothing is loaded, no flash write is asked for, and the port is closed.
            EXPECT_TRUE(sim.loads().empty());
            EXPECT_FALSE(has(transcript, "> W")) << transcript;
            EXPECT_FALSE(sim_port_is_open());
            EXPECT_FALSE(has(status(), "complete"));
        }
    }
}

// The lower-rate command leaves the protocol's setting as it is: every step
// down asks for the same lower rate, and the load goes on as long as the
// technician answers Yes.
TEST_F(EarlierLoads, AirportStepsDownAgainAndAgainWithTheSameCommand) {
    // Fifty refusals mean five rounds of ten, and so five questions. Each is answered Yes before
    // the blocks go through.
    SimConfig config;
    config.faults.refused_blocks = 50;
    SimUnit& sim = earlier_unit(config);
    const std::string data = filler_bytes(1500, 5);
    choose_database(LF_AIRPORT, airport_file(build_earlier_map_file(data, 0)));
    for (int i = 0; i < 5; ++i)
        script_expect_box("Unit replied with an error\nTry again at lower baud rate?", "Error", BOX_YES);
    EXPECT_EQ(transfer(), 0);

    const std::string transcript = sim.transcript_text();
    // All five step-downs send the same 57600 command, and no lower rate ever appears.
    EXPECT_EQ(occurrences(transcript, "> BR 57600\n"), 5u) << transcript;
    for (const char* lower : {"> BR 38400", "> BR 19200", "> BR 9600"}) EXPECT_FALSE(has(transcript, lower)) << lower;
    EXPECT_EQ(occurrences(log_text(), "   Baud Rate Set to 115200   "), 5u) << log_text();
    ASSERT_EQ(sim.loads().size(), 1u);
    EXPECT_TRUE(sim.loads()[0].accepted) << sim.loads()[0].verdict;
    EXPECT_TRUE(has(status(), "Load airport data complete"));
}

// A flash write that always fails ends the page with 1000 even after a Yes. The load stays
// unaccepted and no completion is shown.
TEST_F(EarlierLoads, AirportFlashFailureAsksAndEndsThePage) {
    SimConfig config;
    config.faults.flash_fails = true;
    SimUnit& sim = earlier_unit(config);
    choose_database(LF_AIRPORT, airport_file(build_earlier_map_file(filler_bytes(3000, 2), 0)));
    script_expect_box("Burn flash failed\nTry again?", "Error", BOX_YES);
    EXPECT_EQ(transfer({}), 1000);
    EXPECT_FALSE(sim.loads().at(0).accepted);
    EXPECT_FALSE(has(status(), "complete"));
}

// Adds terrain file builders. The header bytes are kept in header so tests can compare what the
// unit received.
class EarlierTerrain : public EarlierLoads {
protected:
    // A header file of `header_size` bytes and a data file beside it.
    std::string terrain_files(std::size_t header_size, const std::string& data) {
        // Size of an info file with no info bytes, used to pad the real header to exactly
        // header_size bytes. header_size must be at least this size, because the subtraction is
        // unsigned.
        const std::size_t bare = build_terrain_pair({.generation = TerrainGeneration::earlier, .info = ""}).info_file.size();
        // For header_size 300, the filler is 300 minus the bare size, so the written header file
        // is 300 bytes. The pair's own data is not written; the caller's data goes into the data
        // file instead.
        TerrainPair pair = build_terrain_pair(
            {.generation = TerrainGeneration::earlier, .info = filler_bytes(header_size - bare, 11), .data = "d"});
        std::filesystem::create_directories(dir.file("Terrain Files"));
        header = pair.info_file;
        dir.write("Terrain Files/t1_theader.bin", header);
        return dir.write("Terrain Files/t1_tdata.bin", data);
    }
    // Bytes of the last header file written by terrain_files.
    std::string header;
};

// 5,000,000 data bytes in 2,097,152-byte chunks make three chunks after the header. The last chunk
// holds 805,696 bytes and is zero-padded to full size.
TEST_F(EarlierTerrain, HeaderThenDataInChunksOfTwoMebibytesWithTheLastPadded) {
    SimUnit& sim = earlier_unit();
    const std::string data = filler_bytes(5000000, 9);
    const std::string path = terrain_files(300, data);
    choose_database(LF_TERRAIN, path);
    EXPECT_EQ(transfer({}), 1000) << "the data phase ends the page";

    const std::string transcript = sim.transcript_text();
    // 12C is 300 in hex, the header size. 200000 is 2097152 in hex, the chunk size.
    EXPECT_EQ(occurrences(transcript, "> ZH 12C\n"), 1u) << transcript;
    EXPECT_EQ(occurrences(transcript, "> ZT 200000\n"), 1u) << "the chunk size is announced once";
    ASSERT_EQ(sim.loads().size(), 4u);
    EXPECT_EQ(sim.loads()[0].name, "terrain header");
    EXPECT_EQ(std::vector<uint8_t>(sim.loads()[0].data.begin() + 256, sim.loads()[0].data.end()), bytes_of(header));
    for (std::size_t chunk = 0; chunk < 3; ++chunk) {
        SCOPED_TRACE(chunk);
        const SimLoad& load = sim.loads()[1 + chunk];
        EXPECT_TRUE(load.accepted) << load.verdict;
        EXPECT_EQ(load.length, 2097152u);
        // Expected chunk contents: the file slice, zero-filled up to the full chunk length.
        std::vector<uint8_t> expected = bytes_of(data, chunk * 2097152, 2097152);
        expected.resize(2097152, 0);
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), load.data.begin() + 256));
    }
    EXPECT_TRUE(transfer_line().starts_with("Transferring 5000000 bytes .. zeroing 12")) << transfer_line();
    // The third chunk starts at 2 × 2097152 = 4194304 and ends at the file's last byte.
    EXPECT_TRUE(has(log_text(), "Terrain send, bytes 4194304 to 4999999 ...")) << log_text();
    const std::string text = status();
    EXPECT_TRUE(has(text, "Load terrain header, 300 bytes\r\nLoad terrain header complete\r\n"));
    EXPECT_TRUE(has(text, "Load terrain data, 5000000 bytes\r\nLoad terrain data complete\r\n"));
    // The job leaves the transfer set to the data phase.
    EXPECT_EQ(job.function, LF_TERRAIN_DATA);
    // Each file whole, without the padding of its last chunk.
    EXPECT_EQ(recorded_files(), (std::vector<std::string>{file_line(job.load.earlier.terrain_header_file, 300, final_checksum(header)),
                                                          file_line(path, 5000000, final_checksum(data))}));
}

// The flash wait after the terrain header is measured from the header's W to the data phase's ZT
// 3E8, where 3E8 is the 1000-byte data size.
TEST_F(EarlierTerrain, HeaderFlashWaitsNineStepsOnAGenerationOneUnit) {
    SimUnit& sim = earlier_unit();
    const std::string path = terrain_files(300, filler_bytes(1000, 1));
    choose_database(LF_TERRAIN, path);
    EXPECT_EQ(transfer({}), 1000);
    const std::vector<SimEvent>& events = sim.transcript();
    std::vector<uint64_t> flash_asked, next_line;
    for (std::size_t i = 0; i < events.size(); ++i) {
        // Keeps the arrival time of every flash-write request; the header and the data each send
        // one.
        if (events[i].kind != SimEvent::received || events[i].text != "W") continue;
        flash_asked.push_back(events[i].at_ms);
    }
    ASSERT_EQ(flash_asked.size(), 2u);
    // Finds the first received line with the given text at or after a time, or 0 when there is
    // none.
    const auto after = [&](uint64_t at, const std::string& text) {
        for (const SimEvent& e : events)
            if (e.at_ms >= at && e.kind == SimEvent::received && e.text == text) return e.at_ms;
        return uint64_t(0);
    };
    const uint64_t header_wait = after(flash_asked[0], "ZT 3E8") - flash_asked[0];
    // The wait must lie between 1800 and 2000 ms, that is, nine steps of 200 ms.
    EXPECT_GE(header_wait, 9u * 200);
    EXPECT_LT(header_wait, 10u * 200);
}

TEST_F(EarlierTerrain, TimeOutsAndRefusalsAskFromTheTenthOn) {
    struct Case {
        const char* name;
        int silent;
        int refused;
        std::vector<std::string> questions;
    };
    // Eleven silent blocks raise the time-out question twice, at the tenth and eleventh failures.
    // Ten refusals raise the error question once.
    const Case cases[] = {
        {"eleven time-outs", 11, 0, {"Block send timed out\nTry again?", "Block send timed out\nTry again?"}},
        {"ten refusals", 0, 10, {"Unit replied with an error\nTry again?"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pages_reset();
        SimConfig config;
        config.faults.silent_blocks = c.silent;
        config.faults.refused_blocks = c.refused;
        SimUnit& sim = earlier_unit(config);
        choose_database(LF_TERRAIN, terrain_files(300, filler_bytes(1000, 1)));
        for (const std::string& question : c.questions) script_expect_box(question, "Error", BOX_YES);
        EXPECT_EQ(transfer({}), 1000);
        // Every failure is followed by a resend, so eleven silences give twelve sends and a logged
        // retry count of eleven.
        const std::size_t tries = std::size_t(c.silent + c.refused + 1);
        EXPECT_EQ(occurrences(sim.transcript_text(), "> D block 300 bytes at 0x00000100"), tries);
        EXPECT_TRUE(has(log_text(), "    Retry count " + std::to_string(tries - 1) + "    "));
        EXPECT_TRUE(has(status(), "Load terrain data complete"));
    }
}

TEST_F(EarlierTerrain, AFailedHeaderSendsNoData) {
    SimConfig config;
    // The unit never answers the header-size command ZH. The load stops there, before any block or
    // data command.
    config.faults.unanswered = {"ZH"};
    SimUnit& sim = earlier_unit(config);
    const std::string path = terrain_files(300, filler_bytes(1000, 1));
    choose_database(LF_TERRAIN, path);
    script_expect_box("no reply", "Can't send size");
    EXPECT_EQ(transfer(), 0);
    EXPECT_FALSE(has(sim.transcript_text(), "ZT")) << sim.transcript_text();
    EXPECT_TRUE(sim.loads().empty());
    // The job stays at the header phase, so the next try starts with the header again.
    EXPECT_EQ(job.function, LF_TERRAIN);
}

TEST_F(EarlierTerrain, FileErrorsAreShownInTheirOwnBoxAndTheLoadStartsOverNextTime) {
    struct Case {
        const char* name;
        // spoil damages the data file after choose_database has accepted it. text builds the
        // expected box message from the path.
        void (*spoil)(const std::string& path);
        std::string (*text)(const std::string& path);
        const char* caption;
    };
    const Case cases[] = {
        {"gone", [](const std::string& path) { std::filesystem::remove(path); },
         [](const std::string& path) {
             // A missing file is reported with its errno number and the system's text for it.
             return std::to_string(ENOENT) + " -- " + system_error_text(ENOENT) + " on File " + path + " (1)";
         },
         "Open Error"},
        {"empty", [](const std::string& path) { std::filesystem::resize_file(path, 0); },
         [](const std::string& path) { return "File " + path + " is empty"; }, "Read Error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pages_reset();
        SimUnit& sim = earlier_unit();
        const std::string path = terrain_files(300, filler_bytes(1000, 1));
        choose_database(LF_TERRAIN, path);
        c.spoil(path);
        script_expect_box(c.text(path), c.caption);
        // The header load has already completed when the data file is opened. The error box leaves
        // the page open, so the result is 0.
        EXPECT_EQ(transfer(), 0) << "the page stays open after the box";
        EXPECT_EQ(sim.loads().size(), 1u) << "the header was written, no data";
        EXPECT_FALSE(has(sim.transcript_text(), "ZT"));
        EXPECT_EQ(job.function, LF_TERRAIN);
    }
}

// Adds a system software image and a unit whose hardware id matches it.
class EarlierSoftware : public EarlierLoads {
protected:
    // Raw image bytes, kept so tests can compare control block and data.
    std::string image;
    // The image of the given length is written as hex text into the System Files folder, and the
    // hex file's path is returned.
    std::string system_file(uint32_t length) {
        image = build_system_image({.length = length});
        std::filesystem::create_directories(dir.file("System Files"));
        return dir.write("System Files/unit.hex", hex_text(image));
    }
    // Attaches an earlier unit, then replaces its hardware id with the big-endian word at offset
    // 248 of the image, so the image passes the compatibility check. system_file must run first to
    // set image.
    void compatible_unit() {
        SimConfig config;
        earlier_unit(config);
        unit->config().p_table.hardware_id = be32_at(image, 248);
    }
};

// A 272-byte image splits into a 256-byte control block and 16 data bytes.
TEST_F(EarlierSoftware, ControlBlockThenBlocksFromOffset256WithoutReplies) {
    const std::string path = system_file(272);
    compatible_unit();
    setup(false, {tech::click(LF_SYSTEM_SOFTWARE), tech::type(ID_SYSTEM_BOX, path)});
    EXPECT_EQ(transfer(), 0);
    const std::string transcript = unit->transcript_text();
    // The transcript shows the commands back to back, with no reply from the unit between them.
    EXPECT_TRUE(has(transcript, "> P\n> C block 256 bytes at 0x00000000\n> D block 16 bytes at 0x00000100\n"))
        << transcript;
    ASSERT_EQ(unit->loads().size(), 1u);
    const SimLoad& load = unit->loads()[0];
    EXPECT_TRUE(load.accepted) << load.verdict;
    EXPECT_EQ(load.control_block, bytes_of(image, 0, 256));
    EXPECT_EQ(std::vector<uint8_t>(load.data.begin() + 256, load.data.end()), bytes_of(image, 256));
    // The parameter file must exist after the load, as the configuration backup.
    EXPECT_TRUE(std::filesystem::exists(job.parameter_file)) << "the configuration is backed up first";
    EXPECT_TRUE(has(status(), "Load system software, 272 bytes\r\n"));
    EXPECT_TRUE(has(status(), "System software load complete\r\n"));
    // The checksum of the bytes after the control block, which the control block handed the unit.
    EXPECT_EQ(recorded_files(), std::vector<std::string>{file_line(path, 16, final_checksum(image.substr(256)))});
}

// A failing flash write raises the question. On No the page stays open and returns 0, with the
// load unaccepted and no completion shown.
TEST_F(EarlierSoftware, RefusedFlashWriteAsks) {
    const std::string path = system_file(4000);
    compatible_unit();
    unit->config().faults.flash_fails = true;
    setup(false, {tech::click(LF_SYSTEM_SOFTWARE), tech::type(ID_SYSTEM_BOX, path)});
    script_expect_box("Flash Write failed\nTry again?", "Error", BOX_NO);
    EXPECT_EQ(transfer({}), 0);
    EXPECT_FALSE(unit->loads().at(0).accepted);
    EXPECT_FALSE(has(status(), "complete"));
}

// Each line of the flash write has its own limit, read again after every
// "Begin" progress line; only a unit that never gives its verdict is given up
// on, at the load's total bound (10 min for system software, 30 min for the
// databases) counted from the first read.
TEST_F(EarlierSoftware, AFlashWriteReportingProgressIsWaitedForUpToItsTotalBound) {
    // progress_ms is how long the unit keeps reporting progress, with 0 meaning it never finishes.
    // bound_ms is nonzero only when the give-up time is expected.
    struct Case {
        const char* name;
        bool software;
        uint32_t progress_ms;  // 0: the write never ends
        uint64_t bound_ms;
    };
    const Case cases[] = {
        {"software, 40 s of progress", true, 40000, 0},
        {"software, never ends", true, 0, 10 * 60000},
        {"airport, 15 min of progress", false, 15 * 60000, 0},
        {"airport, never ends", false, 0, 30 * 60000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pages_reset();
        // The image and the matching unit are set up in every case; the airport cases attach the
        // unit this way and load a map file instead.
        const std::string path = system_file(4000);
        compatible_unit();
        unit->config().flash_progress_ms = c.progress_ms;
        unit->config().faults.flash_never_ends = c.progress_ms == 0;
        if (c.software)
            setup(false, {tech::click(LF_SYSTEM_SOFTWARE), tech::type(ID_SYSTEM_BOX, path)});
        else
            choose_database(LF_AIRPORT, airport_file(build_earlier_map_file(filler_bytes(3000, 2), 0)));
        // Only a write that never finishes ends in the time-out question, answered Yes, after
        // which the page ends itself with 1000.
        if (c.bound_ms) script_expect_box("Operation timed out\nTry again?", "Error", BOX_YES);
        std::vector<TechAction> actions;
        if (!c.bound_ms) actions = {tech::wait(1500), tech::escape()};
        const int result = transfer(actions);
        const uint64_t ended = now_ms();

        uint64_t flash_asked = 0;
        // The last flash-write request received is the start the elapsed time is measured from.
        for (const SimEvent& e : unit->transcript())
            if (e.kind == SimEvent::received && e.text == "W") flash_asked = e.at_ms;
        ASSERT_NE(flash_asked, 0u) << unit->transcript_text();
        // More than seven progress lines are expected before the verdict or the time-out.
        EXPECT_GT(occurrences(log_text(), "Unit sent 'Begin write'"), 7u);
        if (c.bound_ms) {
            EXPECT_EQ(result, 1000);
            // The wait steps of a generation-1 unit (10 or 12 s) come before the first read.
            EXPECT_GE(ended - flash_asked, c.bound_ms);
            // Up to 15 s over the bound is allowed.
            EXPECT_LT(ended - flash_asked, c.bound_ms + 15000);
            EXPECT_FALSE(has(status(), "complete")) << status();
        } else {
            EXPECT_EQ(result, 0);
            ASSERT_EQ(unit->loads().size(), 1u);
            EXPECT_TRUE(unit->loads()[0].accepted) << unit->loads()[0].verdict;
            EXPECT_TRUE(has(log_text(), "Unit sent 'OK: flash written'")) << log_text();
            EXPECT_TRUE(has(status(), "complete\r\n")) << status();
        }
    }
}

// When the earlier unit was found on the "Gadget Serial" port the setup page
// took the current-generation way; the loads still get their inputs, through
// the earlier-generation checks.
TEST_F(EarlierLoads, InputsArePreparedWhenTheSetupPageTookTheCurrentWay) {
    // On the current way no file box is filled. The airport file is found in the Airport Files
    // folder and prepared at transfer time.
    const std::string data = filler_bytes(2000, 4);
    SimUnit& sim = earlier_unit();
    airport_file(build_earlier_map_file(data, 0));
    setup(true, {tech::click(LF_AIRPORT)});
    EXPECT_EQ(transfer(), 0);
    ASSERT_EQ(sim.loads().size(), 1u) << sim.transcript_text();
    EXPECT_TRUE(sim.loads()[0].accepted);
    EXPECT_EQ(std::vector<uint8_t>(sim.loads()[0].data.begin() + 256, sim.loads()[0].data.end()), bytes_of(data));
    // The record is expected to list the prepared file once, with the original data's size and
    // checksum.
    ASSERT_EQ(job.load.files.size(), 1u);
    EXPECT_EQ(recorded_files(), std::vector<std::string>{file_line(job.load.files[0], 2000, final_checksum(data))})
        << "the prepared file once, as sent";
}

TEST_F(EarlierLoads, ACablePulledEndsTheLoadWithinItsBoundWithoutACompletion) {
    struct Case {
        const char* name;
        // pulled_after is given to the simulated unit as its cable_pulled_after setting; -1 leaves
        // the cable in until the check below pulls it.
        long pulled_after;  // -1: when the blocks are done
        int flash_retries;
        std::vector<std::pair<std::string, int>> boxes;
        bool sent_whole;  // the record lists the file
    };
    const std::string data = filler_bytes(20000, 8);
    // Mid-blocks, the dead link looks like refusals and brings the lower-rate question.
    // Mid-flash-write, it brings the time-out question, answered No.
    const Case cases[] = {
        {"mid-blocks", 6000, 0, {{"Unit replied with an error\nTry again at lower baud rate?", BOX_YES}}, false},
        {"mid-flash-write", -1, 0, {{"Operation timed out\nTry again?", BOX_NO}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pages_reset();
        SimConfig config;
        config.faults.flash_retries = c.flash_retries;
        SimUnit& sim = earlier_unit(config);
        const std::string path = airport_file(build_earlier_map_file(data, 0));
        choose_database(LF_AIRPORT, path);
        // The cable setting goes on the unit's config after the job is prepared, so choosing the
        // file is unaffected.
        sim.config().faults.cable_pulled_after = c.pulled_after;
        for (const auto& [text, answer] : c.boxes) script_expect_box(text, "Error", answer);
        const uint64_t start = now_ms();
        if (c.pulled_after >= 0) {
            transfer();
        } else {
            // Out as the last block has gone: the flash write is asked for on a dead link.
            transfer({tech::check([&sim] { sim.config().faults.cable_pulled_after = 0; })
                          .when_progress_passes(ID_PROGRESS, 999)});
        }
        // The whole load must end within 120000 ms.
        EXPECT_LT(now_ms() - start, 120000u);
        EXPECT_FALSE(has(status(), "complete")) << status();
        EXPECT_FALSE(sim_port_is_open());
        // A file appears in the record only when all its blocks were sent.
        EXPECT_EQ(recorded_files(), c.sent_whole ? std::vector<std::string>{file_line(path, 20000, final_checksum(data))}
                                                 : std::vector<std::string>{});
    }
}

// A unit that takes no control block in three rounds, each after a fresh
// connection, leaves the transfer page open with the reason on it: the load
// returns, and the technician goes back or exits from there.
TEST_F(EarlierLoads, AnAbandonedLoadModeLeavesThePageOpen) {
    // Each of the three rounds is a fresh connection sending M. All three must fail before the
    // page gives up.
    SimUnit& sim = earlier_unit();
    choose_database(LF_AIRPORT, airport_file(build_earlier_map_file(filler_bytes(3000, 2), 0)));
    // A line so slow that no block header goes out in time; commands still do.
    script_on_page([](int page, bool opening) {
        // Slow writes start only when the transfer page opens, so preparing the job is unaffected.
        if (page == TRANSFER_PAGE && opening) sim_port_slow_writes(100);
    });
    for (int round = 0; round < 3; ++round) script_expect_box("Control Block write error", "Note");
    // The port must report a block cut short, since the control block never fully goes out.
    sim_port_expect_anomaly("block cut short");
    EXPECT_EQ(transfer({tech::wait(120000), tech::escape()}), 0) << "the page waited for the technician";
    // The page hook is cleared so it does not reach later tests.
    script_on_page(nullptr);
    EXPECT_EQ(occurrences(sim.transcript_text(), "> M\n"), 3u) << sim.transcript_text();
    EXPECT_TRUE(sim.loads().empty());
    // The reason is the status box's last line.
    EXPECT_TRUE(status().ends_with("The unit could not be put into its load mode.\r\n")) << status();
    EXPECT_FALSE(sim_port_is_open());
}

// The current way reads no ".hex" file; the image the transfer page reads in
// its place is tested against the unit before anything is sent.
TEST_F(EarlierSoftware, ImageReadOnTheCurrentWayIsTestedAgainstTheUnit) {
    // The image is written but no setup runs, so the job carries no file name and the transfer
    // page reads the image itself.
    system_file(1024);
    SimUnit& sim = earlier_unit();
    // Flipping one bit of the id makes the unit's hardware id differ from the image's.
    sim.config().p_table.hardware_id = be32_at(image, 248) ^ 0x01000000;  // another board
    setup_page_start(dir.path(), "", "Uploader");
    job.function = LF_SYSTEM_SOFTWARE;
    script_expect_box("Software to be loaded is not compatible with attached unit.\nCould not load this system software file",
                      "Loader Version Error");
    transfer();
    // No P command means nothing was sent before the refusal.
    EXPECT_FALSE(has(sim.transcript_text(), "> P\n")) << sim.transcript_text();
    EXPECT_TRUE(has(status(), "Transfer aborted.\r\n"));
}

// On the current way no parameter file was named on the setup page: the
// backup goes to the unit's own parameter file, as for a current unit.
TEST_F(EarlierSoftware, OnTheCurrentWayTheBackupGoesToTheUnitsOwnParameterFile) {
    // The setup page runs on the current way and is left with Exit. The job's function, way and
    // backup file are then filled by hand, as that way would leave them.
    system_file(272);
    compatible_unit();
    link.current_link_seen = true;
    setup_page_start(dir.path(), "", "Uploader");
    script_page(SETUP_PAGE, {tech::click(ID_SETUP_EXIT)});
    DoSetup(link, job);
    ASSERT_TRUE(prepare_backup_file());
    job.function = LF_SYSTEM_SOFTWARE;
    job.current_way = true;
    job.backup_file = parameter_file_path();
    EXPECT_EQ(transfer(), 0);
    ASSERT_EQ(unit->loads().size(), 1u) << unit->transcript_text();
    EXPECT_TRUE(unit->loads()[0].accepted);
    // The unit's first parameter must appear in its own parameter file after the backup.
    EXPECT_TRUE(has(read_whole_file(parameter_file_path()), unit->parameters().front())) << parameter_file_path();
    EXPECT_TRUE(has(status(), "System software load complete\r\n")) << status();
}

TEST_F(EarlierSoftware, WithoutAnImageAnywhereTheSetupPageIsAskedFor) {
    // No system file was written, so neither the job nor the folder supplies an image and the
    // transfer page asks for the setup page.
    earlier_unit();
    setup_page_start(dir.path(), "", "Uploader");
    job.function = LF_SYSTEM_SOFTWARE;
    script_expect_box("Need to select Program file name before proceeding", "Error");
    EXPECT_EQ(transfer({}), 1000);
    EXPECT_TRUE(unit->loads().empty());
}

// An earlier unit found on the "Gadget Serial" port is offered the earlier
// form of terrain on the setup page (the current form's catalogue has none of
// it), and Next hands that pair to the earlier terrain load.
TEST_F(EarlierTerrain, OnTheCurrentWayTheSetupPageOffersTheEarlierPair) {
    SimUnit& sim = earlier_unit();
    const std::string data = filler_bytes(3000, 4);
    terrain_files(300, data);
    // The program names the files with its own separator.
    const std::string folder = dir.file("Terrain Files") + path_separator;
    // The check runs after the terrain click, before Next, and confirms the database box offers
    // the data file of the pair.
    setup(true, {tech::click(LF_TERRAIN), tech::check([&] {
                     EXPECT_EQ(page_control(SETUP_PAGE, ID_DATABASE_BOX).text, folder + "t1_tdata.bin");
                 })});
    EXPECT_EQ(job.function, LF_TERRAIN);
    EXPECT_EQ(job.load.earlier.terrain_header_file, folder + "t1_theader.bin");
    EXPECT_EQ(transfer({}), 1000) << status();
    // 3000 bytes fit in one chunk, so there are two loads: the header and one data chunk.
    ASSERT_EQ(sim.loads().size(), 2u) << sim.transcript_text();
    EXPECT_EQ(sim.loads()[0].name, "terrain header");
    EXPECT_TRUE(sim.loads()[1].accepted) << sim.loads()[1].verdict;
    ASSERT_GE(sim.loads()[1].data.size(), data.size() + 256);
    // Only the file's bytes are compared; the chunk's zero padding after them is not.
    EXPECT_EQ(std::string(sim.loads()[1].data.begin() + 256, sim.loads()[1].data.begin() + 256 + long(data.size())), data);
    EXPECT_TRUE(has(status(), "Load terrain data complete\r\n")) << status();
}
