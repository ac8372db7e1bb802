// The flight data recording download and erase, and the block test, against
// the strict simulated unit: the files written, the acknowledgements the unit
// receives, earlier downloads kept, recordings that end early kept under a
// name of their own, and every early end shown and returned to the setup page.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/page_layouts.h"
#include "app/transfer_page.h"
#include "app/wizard_fixture.h"
#include "catalogue/loader_function.h"
#include "link/commands.h"
#include "link/connection.h"
#include "link/discovery.h"
#include "link/serial.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "setup/setup_page.h"
#include "support/text_checks.h"
#include "support/fixtures/bytes.h"
#include "support/scripted_pages.h"
#include "support/scripted_window.h"
#include "support/sim_port.h"
#include "unit/identity.h"
#include "platform/page_result.h"

namespace {
namespace fs = std::filesystem;

// Reads the whole file in binary mode, so the bytes compare exactly with what the simulated unit
// sent and no line endings are translated; a file that cannot be opened reads as an empty string.
std::string file_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Turns text into the byte vector the simulated unit takes as a recording, so the tests can write
// recordings as strings.
std::vector<uint8_t> bytes(const std::string& s) { return {s.begin(), s.end()}; }

// "REC_<serial>_<today>_<index><tail>": the name a recording of a download started today gets.
std::string recording_name(const std::string& serial, int index, const std::string& tail = ".dat") {
    // The date comes from the local clock at the time of the call, on the same day as the download
    // the test has just run.
    std::time_t now = std::time(nullptr);
    std::tm date = *std::localtime(&now);
    char name[64];
    // tm_year counts from 1900 and tm_mon from 0, hence the two additions; an index of 2 prints as
    // "02", and a tail of "_partial.dat" or "_2.dat" takes the place of ".dat".
    std::snprintf(name, sizeof name, "REC_%s_%04d_%02d_%02d_%02d", serial.c_str(), date.tm_year + 1900,
                  date.tm_mon + 1, date.tm_mday, index);
    return name + tail;
}
}  // namespace

// Builds a simulated generation-4 unit holding the given recordings, then drives DoTransfer for
// one loader function with a scripted transfer page; the FDR folder under the test directory is
// where every recording file is looked for.
class Recordings : public WizardTest {
protected:
    // Returns the attached unit so a test can read its transcript and loads after run.
    SimUnit& unit_with(std::vector<std::vector<uint8_t>> recordings, SimFaults faults = {}) {
        SimConfig config;
        config.faults = std::move(faults);
        config.generation = 4;
        config.recordings = std::move(recordings);
        // Every byte count in these tests rests on this: a 2500-byte recording comes as packets of
        // 1000, 1000 and 500 bytes, and the unit is acknowledged with the running totals 1000,
        // 2000 and 2500.
        config.packet_size = 1000;
        return attach_unit(config);
    }

    // The default script only waits, so the page runs to its own end unless a case gives other
    // actions; the return is the page result, checked against RESULT_BACK or RESULT_QUIT.
    int run(LoaderFunction function, std::vector<TechAction> actions = {tech::wait(120000)}) {
        fs::create_directories(dir.file("System"));
        job.settings.program_folder = dir.file("System");
        fs::create_directories(dir.file("FDR"));
        // The usual FDR folder is created even when fdr_dir takes its place, so files() can still
        // list it.
        job.settings.recordings_folder = fdr_dir.empty() ? dir.file("FDR") : fdr_dir;
        EXPECT_TRUE(locate_unit_port(link));
        job.unit.unit_generation = 4;
        // The port is marked found and the generation set on the job by hand, so DoTransfer starts
        // without the setup page.
        link.port_found = true;
        job.function = function;
        script_page(TRANSFER_PAGE, std::move(actions));
        return DoTransfer(link, job);
    }

    // A fresh page and an empty recordings folder for the next case of a table.
    void next_case() {
        // Only the FDR folder is removed; the System folder and the fixture's other state carry
        // over to the next case.
        pages_reset();
        fs::remove_all(dir.file("FDR"));
    }

    std::vector<std::string> files() const {
        std::vector<std::string> names;
        // Lists names only, sorted, so comparisons do not depend on the order the directory gives;
        // directory_iterator throws if the FDR folder is missing, so it must exist when this is
        // called.
        for (const auto& entry : fs::directory_iterator(dir.file("FDR"))) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // Gives the full path inside the FDR folder, or an empty string when the path cannot be
    // joined.
    std::string fdr(const std::string& name) const { return path_join(dir.file("FDR"), name).value_or(""); }

    // The status box text is read after run returns, so it holds every line the page wrote.
    std::string status() const { return page_control(TRANSFER_PAGE, ID_STATUS_BOX).text; }

    // Left empty by every case except the long-path one, which sets it and is cleared again
    // afterwards.
    std::string fdr_dir;  // the recordings folder when not the usual one
};

TEST_F(Recordings, EveryRecordingIsFetchedHighestFirstIntoItsOwnFile) {
    const std::string big = filler_bytes(2500, 3);
    // Three recordings, index 0 to 2, the middle one empty; the download must start from index 2.
    SimUnit& sim = unit_with({bytes("first"), {}, bytes(big)});
    EXPECT_EQ(run(LF_DOWNLOAD_RECORDING), RESULT_BACK);
    const std::string transcript = sim.transcript_text();
    // Each search starts from the last match, so the lines must appear in this order, not merely
    // somewhere: the 2500-byte recording gets three running totals, the empty one only its end,
    // and "first" one total of 5.
    std::size_t at = 0;
    for (const char* line : {"> H 2", "> OK 00001000", "> OK 00002000", "> OK 00002500", "> OK end", "> H 1",
                             "> OK end", "> H 0", "> OK 00000005", "> OK end"}) {
        at = transcript.find(line, at);
        ASSERT_NE(at, std::string::npos) << line << " in order in\n" << transcript;
    }
    EXPECT_EQ(files(), (std::vector<std::string>{recording_name("00000000", 0), recording_name("00000000", 1),
                                                 recording_name("00000000", 2)}));
    EXPECT_EQ(file_text(fdr(recording_name("00000000", 2))), big);
    EXPECT_EQ(file_text(fdr(recording_name("00000000", 1))), "");
    EXPECT_EQ(file_text(fdr(recording_name("00000000", 0))), "first");
    // The length shown is the one the unit names for the packet, 4 more than the data it carries:
    // 1000 data bytes show as 1004, and the 5 bytes of "first" as 9.
    EXPECT_TRUE(has(status(), "File index  2 : length = 1004 bytes\r\n")) << status();
    EXPECT_TRUE(has(status(), "File index  0 : length = 9 bytes\r\n")) << status();
    // The empty recording sends no data packet, so it gets no length line.
    EXPECT_FALSE(has(status(), "File index  1")) << status();
    EXPECT_TRUE(has(status(), "Flight Data Recording file transfers complete")) << status();
}

// The unit names the length of each packet, not of the recording: the bar and
// the transfer line run over the packet being read and never pass its length.
TEST_F(Recordings, TheProgressRunsOverEachPacket) {
    unit_with({bytes(filler_bytes(2500, 7))});
    // The end of each packet: 1000 of 1004, 1000 of 1004, 500 of 504 bytes.
    std::vector<TechAction> actions;
    // The bar is per mille of the packet being read: 1000 of 1004 gives 1000*1000/1004 = 996, and
    // 500 of 504 gives 992; each check fires once the bar passes 990, that is, at the end of a
    // packet.
    for (int per_mille : {996, 996, 992})
        actions.push_back(tech::check([per_mille] {
                              EXPECT_EQ(page_control(TRANSFER_PAGE, ID_PROGRESS).position, per_mille);
                          }).when_progress_passes(ID_PROGRESS, 990));
    EXPECT_EQ(run(LF_DOWNLOAD_RECORDING, actions), RESULT_BACK);
    EXPECT_TRUE(has(status(), "Flight Data Recording file transfers complete")) << status();
}

TEST_F(Recordings, TheCountReplyDecidesWhatIsFetched) {
    struct Case {
        const char* reply;
        std::size_t recordings;
        const char* first_selection;  // null: none
        const char* shown;
    };
    // "3 OK" fetches three recordings starting at index 2; "OK 3" is read as no recordings; with
    // an empty reply all 16 are fetched, and the first request names index 15 as the hex "f".
    const Case cases[] = {
        {"3 OK", 3, "> H 2\n", "Retrieving  3 flight data recording files.\r\n"},
        {"OK 3", 3, nullptr, "NO FLIGHT DATA RECORDINGS FOUND.\r\n"},
        {"", 16, "> H f\n", "Retrieving 16 flight data recording files.\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        next_case();
        SimFaults faults;
        faults.count_reply = c.reply;
        SimUnit& sim = unit_with(std::vector<std::vector<uint8_t>>(c.recordings, bytes("r")), faults);
        EXPECT_EQ(run(LF_DOWNLOAD_RECORDING), RESULT_BACK);
        const std::string transcript = sim.transcript_text();
        // The comparison includes the trailing newline, so "> H 2\n" does not match a request such
        // as "> H 20".
        const std::size_t first = transcript.find("> H ");
        if (c.first_selection) {
            EXPECT_EQ(transcript.substr(first, std::string(c.first_selection).size()), c.first_selection) << transcript;
            EXPECT_EQ(files().size(), c.recordings);
        } else {
            EXPECT_EQ(first, std::string::npos) << transcript;
            EXPECT_TRUE(files().empty());
        }
        EXPECT_TRUE(has(status(), c.shown)) << status();
    }
}

TEST_F(Recordings, FileNamesCarryTheUnitNumberAsDecimalDigits) {
    struct Case {
        bool p_table_read;
        uint32_t unit_number;
        const char* serial;
    };
    // Without a read P table the serial is eight zeros, whatever the unit number.
    const Case cases[] = {
        {false, 0x12345678, "00000000"},
        {true, 0x12345678, "12345678"},
        {true, 0x1234567A, "12345680"},  // the group A adds 10 at the last place
        {true, 0xA0000000, "100000000"},  // and at the first: nine digits
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.serial);
        next_case();
        unit_with({bytes("x")});
        // Set after the unit is attached and before run, which leaves these job fields as they
        // are.
        job.unit.tables.p_table.valid = c.p_table_read;
        job.unit.unit_number = c.unit_number;
        // The page result is not checked here; only the file name matters.
        run(LF_DOWNLOAD_RECORDING);
        EXPECT_EQ(files(), std::vector<std::string>{recording_name(c.serial, 0)});
    }
}

TEST_F(Recordings, ALaterDownloadNeverOverwritesAnEarlierRecording) {
    // pages_reset keeps the FDR folder, so each download finds the files of the one before; the
    // third repeats the second's bytes and must add no third file.
    for (const char* content : {"before", "after", "after"}) {
        pages_reset();
        unit_with({bytes(content)});
        run(LF_DOWNLOAD_RECORDING);
    }
    // The second recording at index 0 gets "_2.dat" next to the existing ".dat" instead of
    // replacing it.
    EXPECT_EQ(files(), (std::vector<std::string>{recording_name("00000000", 0), recording_name("00000000", 0, "_2.dat")}));
    EXPECT_EQ(file_text(fdr(recording_name("00000000", 0))), "before");
    EXPECT_EQ(file_text(fdr(recording_name("00000000", 0, "_2.dat"))), "after");
}

// The unit is told every byte it sent, those of the spoiled packet too; the
// file keeps them under its partial name and says which failed their check.
TEST_F(Recordings, ARecordingThatFailsMidwayIsToldToTheUnitAndKeptApart) {
    struct Case {
        const char* where;
        int packet;
        const char* told;
        std::size_t kept;
        const char* unchecked;  // the status line's ending
    };
    // Packets count from 0: spoiling packet 1 of the 2500-byte recording keeps 2000 bytes, packets
    // 0 and 1, the last 1000 of them unchecked; spoiling packet 3, the end packet, keeps all 2500
    // bytes with no unchecked part.
    const Case cases[] = {
        {"a data packet", 1, "> NO 00002000", 2000, "; its last 1000 bytes are of a packet that failed\r\n"},
        {"the end packet", 3, "> NO 00002500", 2500, "\r\n"},
    };
    const std::string big = filler_bytes(2500, 9);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        next_case();
        SimFaults faults;
        faults.corrupt_packet = c.packet;
        faults.corrupt_recording = 1;
        // Recording 1 is fetched first and fails; the empty recording 0 is still fetched
        // afterwards and gets its normal file.
        SimUnit& sim = unit_with({{}, bytes(big)}, faults);
        script_expect_box("Read Packet Error, Exiting", "Error");
        run(LF_DOWNLOAD_RECORDING);
        const std::string transcript = sim.transcript_text();
        const std::size_t told = transcript.find(c.told);
        ASSERT_NE(told, std::string::npos) << transcript;
        // Searching from the NO reply shows that the download went on to recording 0 after the
        // failure.
        EXPECT_NE(transcript.find("> H 0", told), std::string::npos) << transcript;
        const std::string partial = recording_name("00000000", 1, "_partial.dat");
        EXPECT_EQ(files(), (std::vector<std::string>{recording_name("00000000", 0), partial}));
        EXPECT_EQ(file_text(fdr(partial)), big.substr(0, c.kept));
        EXPECT_TRUE(has(status(), "Recording 1 is incomplete: " + std::to_string(c.kept) + " bytes kept in " +
                                      fdr(partial) + c.unchecked))
            << status();
        // The unit's transcript must carry no "uploader counts" text, which the streamed message
        // ties to its count and ours differing.
        EXPECT_FALSE(has(sim.transcript_text(), "uploader counts")) << "the unit's count and ours differ\n"
                                                                    << sim.transcript_text();
    }
}

TEST_F(Recordings, ALostLinkStopsTheDownloadAndKeepsWhatCame) {
    SimFaults faults;
    faults.cable_pulled_after_sent = 2600;  // within the third packet of recording 1
    const std::string big = filler_bytes(5000, 4);
    // Recording 1 is fetched first, so the link goes during it and recording 0 is never reached.
    SimUnit& sim = unit_with({bytes("a"), bytes(big)}, faults);
    script_expect_box("The link to the unit was lost during recording 1.", "Error");
    // Well within the time a packet may take to start: the page must end by then.
    EXPECT_EQ(run(LF_DOWNLOAD_RECORDING, {tech::wait(10000)}), RESULT_BACK);
    // The lost link stops the whole download: recording 0 is never requested, so the partial file
    // is the only one.
    EXPECT_FALSE(has(sim.transcript_text(), "> H 0")) << sim.transcript_text();
    const std::string partial = recording_name("00000000", 1, "_partial.dat");
    EXPECT_EQ(files(), std::vector<std::string>{partial});
    // The bytes of the packet the link was lost in are kept too, and named.
    EXPECT_EQ(file_text(fdr(partial)), big.substr(0, 2526));
    for (const std::string& line : {std::string("The link to the unit was lost during recording 1; the download stopped.\r\n"),
                                    "Recording 1 is incomplete: 2526 bytes kept in " + fdr(partial) +
                                        "; its last 526 bytes are of a packet that failed\r\n",
                                    std::string("Returning to Setup dialog momentarily.\r\n")})
        EXPECT_TRUE(has(status(), line)) << status();
    // A lost link is reported as a stop, not as a recording skipped the way a refused one is.
    EXPECT_FALSE(has(status(), "skipped")) << status();
    EXPECT_FALSE(has(status(), "transfers complete")) << status();
}

// A fault of the program itself in the middle of a recording: the bytes that
// came keep their partial name and the status says where; the operation ends
// as failed with the fault's text.
TEST_F(Recordings, AFaultOfTheProgramMidwayKeepsWhatCameAndSaysWhere) {
    const std::string big = filler_bytes(2500, 8);
    SimUnit& sim = unit_with({bytes("a"), bytes(big)});
    script_expect_box("The program stopped the operation on an internal fault: injected", "Error");
    const TechAction fault =
        tech::check([] { throw std::runtime_error("injected"); }).when_progress_passes(ID_PROGRESS, 500);
    // Unlike a lost link, which returns to setup, an internal fault ends the operation as failed
    // with RESULT_QUIT.
    EXPECT_EQ(run(LF_DOWNLOAD_RECORDING, {fault}), RESULT_QUIT);
    EXPECT_FALSE(has(sim.transcript_text(), "> H 0")) << sim.transcript_text();
    const std::string partial = recording_name("00000000", 1, "_partial.dat");
    EXPECT_EQ(files(), std::vector<std::string>{partial});
    // 1000 bytes, the first packet of recording 1, were received before the fault.
    EXPECT_EQ(file_text(fdr(partial)), big.substr(0, 1000));
    EXPECT_TRUE(has(status(), "Recording 1 is incomplete: 1000 bytes kept in " + fdr(partial))) << status();
}

TEST_F(Recordings, CancelStopsTheDownloadAndKeepsWhatCame) {
    const std::string big = filler_bytes(2500, 6);
    SimUnit& sim = unit_with({bytes("a"), bytes(big)});
    // Escape at the same point as the fault above keeps the same 1000 bytes and never requests
    // recording 0.
    run(LF_DOWNLOAD_RECORDING, {tech::escape().when_progress_passes(ID_PROGRESS, 500)});
    EXPECT_FALSE(has(sim.transcript_text(), "> H 0")) << sim.transcript_text();
    const std::string partial = recording_name("00000000", 1, "_partial.dat");
    EXPECT_EQ(files(), std::vector<std::string>{partial});
    EXPECT_EQ(file_text(fdr(partial)), big.substr(0, 1000));
    // The page is gone: the log keeps the lines.
    EXPECT_TRUE(has(log_text(), "The download was stopped during recording 1.")) << log_text();
    EXPECT_TRUE(has(log_text(), "Recording 1 is incomplete: 1000 bytes kept in " + fdr(partial))) << log_text();
    EXPECT_FALSE(has(log_text(), "transfers complete")) << log_text();
}

TEST_F(Recordings, DiskFaultsAreShownAtOnceAndSayWhereTheBytesAre) {
    // What the system says of a folder where a file is created or renamed to.
#ifdef _WIN32
    constexpr int folder_in_the_way = EACCES;
    // Windows and the other systems give different error numbers for a folder standing where a
    // file is created or renamed to, so the expected text depends on the platform.
    constexpr int folder_at_the_new_name = EEXIST;
#else
    constexpr int folder_in_the_way = EISDIR;
    constexpr int folder_at_the_new_name = EISDIR;
#endif
    struct Case {
        const char* what;
        std::function<void()> arrange;
        std::function<std::string()> box;
        std::function<std::string()> shown;
        bool second_fetched;
        // When true the page stays open after the error, so the case must press escape and gets
        // RESULT_QUIT, and no "Returning to Setup" line is written.
        bool page_stays = false;  // the download stops and leaves the page to the technician
    };
    // The recording is first written under ".dat.part" and renamed to ".dat" when done; the cases
    // block one step or the other.
    const std::string part = recording_name("00000000", 1, ".dat.part");
    const std::string whole = recording_name("00000000", 1);
    // A relative folder name of 250 characters, set as fdr_dir, so the joined path is too long.
    const std::string long_folder = std::string(250, 'f');
    std::vector<Case> cases = {
        {"the file cannot be created", [&]() { fs::create_directories(fdr(part)); },
         [&]() { return "Cannot create " + fdr(part) + ": " + system_error_text(folder_in_the_way); },
         []() { return "Recording 1 could not be stored; the download stopped.\r\n"; }, false, true},
        {"the path is too long", [&]() { fdr_dir = long_folder; },
         [&]() { return path_too_long_message(long_folder); },
         []() { return "Recording 1 could not be stored; the download stopped.\r\n"; }, false, true},
        {"the name is taken by a folder", [&]() { fs::create_directories(fdr(whole)); },
         [&]() {
             return "Cannot rename " + fdr(part) + " to " + fdr(whole) + ": " + system_error_text(folder_at_the_new_name) +
                    "\nThe recording's bytes are in " + fdr(part);
         },
         [&]() { return "Recording 1 kept in " + fdr(part) + "\r\n"; }, true},
    };
#ifndef _WIN32
    // Writing through a link to /dev/full fails with ENOSPC; nothing of recording 1 is kept, yet
    // the download goes on to recording 0.
    cases.push_back({"a write fails", [&]() { fs::create_symlink("/dev/full", fdr(part)); },
                     [&]() { return "Cannot write " + fdr(part) + ": " + system_error_text(ENOSPC); },
                     []() { return "Recording 1 is incomplete and nothing of it was kept.\r\n"; }, true});
#endif
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        next_case();
        // Cleared before each case so only the long-path case uses another folder.
        fdr_dir.clear();
        // next_case removed the folder; it is created again so every case starts from an empty
        // folder that exists.
        fs::create_directories(dir.file("FDR"));
        c.arrange();
        SimUnit& sim = unit_with({bytes("a"), bytes(filler_bytes(2500, 2))});
        script_expect_box(c.box(), "Error");
        if (c.page_stays) {
            // The wait lets the download stop on the error, then escape leaves the page the
            // technician was left on.
            EXPECT_EQ(run(LF_DOWNLOAD_RECORDING, {tech::wait(120000), tech::escape()}), RESULT_QUIT);
            EXPECT_FALSE(has(status(), "Returning to Setup")) << status();
        } else {
            EXPECT_EQ(run(LF_DOWNLOAD_RECORDING), RESULT_BACK);
        }
        EXPECT_TRUE(has(status(), c.shown())) << status();
        // Whether recording 0 was requested shows if the download stopped or went on after
        // recording 1.
        EXPECT_EQ(has(sim.transcript_text(), "> H 0"), c.second_fetched) << sim.transcript_text();
    }
    fdr_dir.clear();
}

TEST_F(Recordings, ARecordingTheUnitWillNotGiveLeavesNoFileAndIsNamed) {
    struct Case {
        const char* how;
        SimFaults faults;
        const char* shown;
    };
    SimFaults refused, unanswered;
    refused.refused_recording = 1;
    // Every H request is left without an answer, so the unit gives no recording at all.
    unanswered.unanswered = {"H"};
    const Case cases[] = {
        {"refused", refused, "Recording 1 was refused by the unit and skipped.\r\n"},
        {"unanswered", unanswered, "Recording 1 was not answered by the unit and skipped.\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        next_case();
        unit_with({bytes("a"), bytes("b")}, c.faults);
        run(LF_DOWNLOAD_RECORDING);
        EXPECT_TRUE(has(status(), c.shown)) << status();
        // No file may be left for a recording that never came, since an empty file could not be
        // told apart from an empty recording.
        EXPECT_FALSE(fs::exists(fdr(recording_name("00000000", 1)))) << "an empty file passes for a recording";
    }
}

TEST_F(Recordings, AUnitFallenSilentIsGivenUpAfterThreeRequestsWhateverItsCount) {
    SimFaults faults;
    // A count of 99999 means fetching starts at index 99998; three unanswered requests for 99998,
    // 99997 and 99996 end it, so the box names 99996.
    faults.count_reply = "99999 recordings OK";
    faults.unanswered = {"H"};
    SimUnit& sim = unit_with({bytes("a")}, faults);
    script_expect_box("The unit stopped answering at recording 99996.", "Error");
    EXPECT_EQ(run(LF_DOWNLOAD_RECORDING), RESULT_BACK);
    const std::string transcript = sim.transcript_text();
    int requests = 0;
    // Counts every "> H " request in the transcript, each search starting just past the last
    // match.
    for (std::size_t at = transcript.find("> H "); at != std::string::npos; at = transcript.find("> H ", at + 1))
        ++requests;
    EXPECT_EQ(requests, 3) << transcript;
    EXPECT_TRUE(has(status(), "the download stopped")) << status();
    EXPECT_FALSE(has(status(), "transfers complete")) << status();
}

TEST_F(Recordings, AnUnreadCountIsNotShownAsNoRecordings) {
    SimFaults faults;
    // The count request gets no answer, so the count is unknown, not zero.
    faults.unanswered = {"RC"};
    unit_with({bytes("kept")}, faults);
    EXPECT_EQ(run(LF_DOWNLOAD_RECORDING), RESULT_BACK);
    EXPECT_FALSE(has(status(), "NO FLIGHT DATA RECORDINGS FOUND")) << status();
    EXPECT_TRUE(has(status(), "did not report its recording count")) << status();
}

TEST_F(Recordings, EraseReportsTheUnitsAnswer) {
    struct Case {
        bool answered;
        const char* shown;
    };
    for (const Case& c : {Case{true, "Erased Flight Recordings from system\r\n"},
                          Case{false, "FAILED Erase of Flight Recordings from system\r\n"}}) {
        SCOPED_TRACE(c.shown);
        next_case();
        SimFaults faults;
        // With ER unanswered the erase is reported as failed, yet the operation still ends with
        // its completion line and RESULT_BACK.
        if (!c.answered) faults.unanswered = {"ER"};
        SimUnit& sim = unit_with({bytes("x")}, faults);
        EXPECT_EQ(run(LF_ERASE_RECORDING), RESULT_BACK);
        EXPECT_TRUE(has(sim.transcript_text(), "> ER")) << sim.transcript_text();
        EXPECT_TRUE(has(status(), c.shown)) << status();
        EXPECT_TRUE(has(status(), "Flight Data Recording erase operation complete.\r\n")) << status();
    }
}

TEST_F(Recordings, BlockTestStreamsTheWholeFileThenEightCancels) {
    const std::string test_file = filler_bytes(200000, 5);
    SimUnit& sim = unit_with({});
    fs::create_directories(dir.file("System"));
    // The block test reads two_meg.dat from the System folder; 200000 bytes is its size here.
    dir.write("System/two_meg.dat", test_file);
    run(LF_BLOCK_TEST);
    ASSERT_EQ(sim.loads().size(), 1u) << sim.transcript_text();
    EXPECT_TRUE(sim.loads()[0].accepted) << sim.loads()[0].verdict;
    EXPECT_EQ(sim.loads()[0].data, bytes(test_file));
    // The file is left as it was after it has been sent.
    EXPECT_EQ(file_text(dir.file("System/two_meg.dat")), test_file);
    EXPECT_TRUE(has(status(), "Load Block Test image complete")) << status();
}

TEST_F(Recordings, ABlockTestThatCannotRunSaysWhy) {
    struct Case {
        bool file_there;
        const char* shown;
    };
    for (const Case& c : {Case{false, "two_meg.dat could not be opened.\r\n"},
                          Case{true, "The unit did not enter the block test mode.\r\n"}}) {
        SCOPED_TRACE(c.shown);
        next_case();
        SimFaults faults;
        faults.unanswered = {"PT"};
        SimUnit& sim = unit_with({}, faults);
        // run creates an empty System folder again, so without this case's write the file is
        // missing when the test starts.
        fs::remove_all(dir.file("System"));
        if (c.file_there) {
            fs::create_directories(dir.file("System"));
            dir.write("System/two_meg.dat", "test bytes");
        }
        // The PT command is never answered, so the page does not end by itself; the wait and
        // escape leave it.
        run(LF_BLOCK_TEST, {tech::wait(1500), tech::escape()});
        EXPECT_TRUE(sim.loads().empty());
        // PT is sent only when the file could be opened; a missing file stops the test before
        // anything goes to the unit.
        EXPECT_EQ(has(sim.transcript_text(), "> PT"), c.file_there) << sim.transcript_text();
        EXPECT_TRUE(has(status(), c.shown)) << status();
    }
}
