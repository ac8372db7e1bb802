// The transfer page: which procedure runs for the chosen function and the
// unit at hand, the passage of an earlier-generation terrain load from its
// header to its data, the technician's question after a reply a procedure
// cannot take, and the technician's Escape in the middle of a transfer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/configuration_flows.h"
#include "app/page_layouts.h"
#include "app/route_stand_ins.h"
#include "app/startup.h"
#include "app/job_run.h"
#include "app/transfer_page.h"
#include "app/transfer_routes.h"
#include "app/wizard_fixture.h"
#include "catalogue/loader_function.h"
#include "catalogue/system_file_reader.h"
#include "link/commands.h"
#include "link/connection.h"
#include "link/discovery.h"
#include "link/serial.h"
#include "link/staging.h"
#include "loads/block_test.h"
#include "loads/database_loads.h"
#include "loads/earlier_loads.h"
#include "loads/image_loads.h"
#include "loads/recordings.h"
#include "loads/software_system.h"
#include "loads/reply_questions.h"
#include "platform/page_result.h"
#include "setup/setup_layout.h"
#include "setup/setup_page.h"
#include "support/text_checks.h"
#include "support/fixtures/catalogue_files.h"
#include "support/scripted_pages.h"
#include "support/scripted_window.h"
#include "support/sim_port.h"
#include "support/temp_dir.h"
#include "unit/identity.h"

namespace {
// Stand-in procedures that only record that they ran; each returns what the
// test asks of it.
struct Ran {
    // Each procedure registered by use_stand_ins appends its own TransferProcedure here, in call
    // order, so a test can compare the exact sequence DoTransfer dispatched, not just whether
    // something ran.
    std::vector<TransferProcedure> procedures;
    // Return value per procedure; a procedure with no entry returns 0. The terrain cases set the
    // header and data entries to decide whether the data step follows the header.
    std::map<TransferProcedure, int> results;
};
// Shared by every stand_in instantiation; SetUp and each case of a loop reset it, so the calls
// recorded in one case never carry into the next.
Ran g_ran;

// One instantiation per procedure, told apart only by the template argument, so each registered
// function records which procedure it answers for without any other state.
template <TransferProcedure procedure>
int stand_in(Job&, Link&, Technician&) {
    g_ran.procedures.push_back(procedure);
    // With results empty, every procedure returns 0, e.g. in the dispatch test where only the
    // recorded calls matter.
    auto it = g_ran.results.find(procedure);
    return it == g_ran.results.end() ? 0 : it->second;
}

// Registers a recording function for each listed procedure, so DoTransfer's choice is observed
// without any real transfer. Tests that need one procedure to behave differently call
// replace_procedures with a single entry instead.
void use_stand_ins() {
    replace_procedures({
        {load_system_software_serial, stand_in<load_system_software_serial>},
        {load_system_software, stand_in<load_system_software>},
        {load_os_image, stand_in<load_os_image>},
        {load_boot_image, stand_in<load_boot_image>},
        {load_nav_database, stand_in<load_nav_database>},
        {load_airport_serial, stand_in<load_airport_serial>},
        {load_terrain_database, stand_in<load_terrain_database>},
        {load_terrain_serial_header, stand_in<load_terrain_serial_header>},
        {load_terrain_serial_data, stand_in<load_terrain_serial_data>},
        {load_obstacle_database, stand_in<load_obstacle_database>},
        {load_overlay_database, stand_in<load_overlay_database>},
        {load_block_test, stand_in<load_block_test>},
        {read_configuration_flow, stand_in<read_configuration_flow>},
        {write_configuration_flow, stand_in<write_configuration_flow>},
        {refuse_download, stand_in<refuse_download>},
        {download_recordings, stand_in<download_recordings>},
        {erase_recordings, stand_in<erase_recordings>},
    });
}
}  // namespace

// Adds a reset of g_ran to WizardTest's directory, log and link setup, so each test starts with no
// recorded calls and no preset results.
class TransferPage : public WizardTest {
protected:
    void SetUp() override {
        WizardTest::SetUp();
        g_ran = {};
    }
    // The state the waiting page leaves: the unit's generation, its P table
    // and whether the current-generation port was found.
    // The earlier-generation system image the setup page read, suiting the unit.
    void earlier_image_read() {
        // Builds a system image with default fields, writes it as hex text and reads it back
        // through read_system_file into the job's earlier-generation image. A result of 0 or less
        // stops the test.
        const std::string image = build_system_image({});
        ASSERT_GT(read_system_file(dir.write("unit.hex", hex_text(image)), job.load.earlier.system_image), 0);
        // Copies the four bytes at offset 248 of the image into the unit's P table at the same
        // offset, so the table and the image agree in those bytes.
        std::copy_n(image.begin() + 248, 4, job.unit.tables.p_table.bytes.begin() + 248);
    }
    void unit_seen(int generation, bool p_table_valid, bool port_found) {
        // Stops the test if the simulated unit's port cannot be located, then closes the port so
        // each case starts the transfer with it shut. The three assignments below then replace the
        // generation, P table flag and port flag with the case's values.
        ASSERT_TRUE(locate_unit_port(link));
        unit_close_port(link);
        job.unit.unit_generation = generation;
        job.unit.tables.p_table.valid = p_table_valid;
        link.port_found = port_found;
    }
};

TEST_F(TransferPage, RunsTheProcedureOfTheFunctionForTheUnitAtHand) {
    struct Case {
        LoaderFunction function;
        int generation;
        bool p_table_valid;
        bool port_found;
        TransferProcedure runs;  // nullptr when nothing runs
    };
    // For example, LF_SYSTEM_SOFTWARE on generation 1 with a valid P table takes the serial
    // procedure, but with an invalid P table it takes load_system_software. A null runs means that
    // function has no procedure on that generation, so nothing may be recorded.
    const Case cases[] = {
        {LF_SYSTEM_SOFTWARE, 4, true, true, load_system_software},
        {LF_SYSTEM_SOFTWARE, 1, true, true, load_system_software_serial},
        {LF_SYSTEM_SOFTWARE, 1, false, true, load_system_software},
        {LF_OS_IMAGE, 4, true, true, load_os_image},
        {LF_OS_IMAGE, 1, true, true, nullptr},
        {LF_BOOT_IMAGE, 4, true, true, load_boot_image},
        {LF_BOOT_IMAGE, 1, true, true, nullptr},
        {LF_AIRPORT, 4, true, true, load_nav_database},
        {LF_AIRPORT, 1, true, true, load_airport_serial},
        {LF_TERRAIN, 4, true, true, load_terrain_database},
        {LF_TERRAIN_DATA, 1, true, true, load_terrain_serial_data},
        {LF_OBSTACLE, 4, true, true, load_obstacle_database},
        {LF_OBSTACLE, 1, true, true, nullptr},
        {LF_OVERLAY, 4, true, true, load_overlay_database},
        {LF_OVERLAY, 1, true, true, nullptr},
        {LF_BLOCK_TEST, 1, true, true, load_block_test},
        {LF_READ_CONFIG, 1, true, true, read_configuration_flow},
        {LF_WRITE_CONFIG, 4, true, true, write_configuration_flow},
        {LF_HASS_CONFIG, 1, true, true, write_configuration_flow},
        {LF_NO_GAMMA_CONFIG, 4, true, true, write_configuration_flow},
        {LF_DOWNLOAD_RECORDING, 1, true, true, refuse_download},
        {LF_DOWNLOAD_RECORDING, 4, true, true, download_recordings},
        {LF_ERASE_RECORDING, 4, true, true, erase_recordings},
        {LF_ERASE_RECORDING, 1, true, true, nullptr},
    };
    // The unit, the recording procedures and the earlier image are set once for all cases. Each
    // case below resets only the recorded calls, the pages and the unit's state.
    attach_unit();
    use_stand_ins();
    earlier_image_read();
    for (const Case& c : cases) {
        // Labels any failure with its case, e.g. the function's number followed by " on generation
        // 1, P table, port found".
        SCOPED_TRACE(std::to_string(c.function) + " on generation " + std::to_string(c.generation) +
                     (c.p_table_valid ? ", P table" : "") + (c.port_found ? ", port found" : ""));
        g_ran = {};
        pages_reset();
        unit_seen(c.generation, c.p_table_valid, c.port_found);
        job.function = c.function;
        // The stand-ins do not end the page: it waits for the technician.
        script_page(TRANSFER_PAGE, {tech::wait(1500), tech::hover(), tech::escape()});
        // The scripted Escape ends the page with 0 in every case, whether a procedure ran or not.
        EXPECT_EQ(DoTransfer(link, job), 0);
        // An empty expected vector for a null runs checks that no procedure was called at all, not
        // merely a different one.
        const std::vector<TransferProcedure> expected =
            c.runs ? std::vector<TransferProcedure>{c.runs} : std::vector<TransferProcedure>{};
        EXPECT_EQ(g_ran.procedures, expected);
        // The status box holds only the ready line, since the recording procedures write nothing
        // to it.
        EXPECT_EQ(page_control(TRANSFER_PAGE, ID_STATUS_BOX).text, "Communications ready\r\n");
        EXPECT_EQ(current_cursor(), Cursor::arrow) << "the procedure is over";
        EXPECT_FALSE(sim_port_is_open()) << "Escape closes the link";
    }
}

TEST_F(TransferPage, WithoutTheLinkTheProgramQuits) {
    attach_unit();
    unit_seen(4, true, true);
    // Cleared after unit_seen, so DoTransfer finds no link and shows the quit box instead of
    // running the procedure for LF_READ_CONFIG.
    link.port_found = false;
    script_expect_box("Could not open USB port", "Quitting");
    job.function = LF_READ_CONFIG;
    EXPECT_EQ(DoTransfer(link, job), 0);
    // The log line must directly follow the DoTransfer entry, so the box is the first thing the
    // page logs.
    EXPECT_NE(log_text().find("... DoTransfer()\nCould not open USB port\n"), std::string::npos) << log_text();
}

TEST_F(TransferPage, EarlierTerrainLoadSendsItsDataOnlyAfterACompletedHeader) {
    struct Case {
        int header_result;
        int data_result;
        std::vector<TransferProcedure> runs;
        LoaderFunction left;
    };
    // On generation 1, LF_TERRAIN runs the header procedure first, and only a 0 from it leads on
    // to the data procedure. Only when both return 0 is job.function left at LF_TERRAIN_DATA. For
    // example, with header 0 and data 1 both run, but the function is left at LF_TERRAIN.
    const Case cases[] = {
        {0, 0, {load_terrain_serial_header, load_terrain_serial_data}, LF_TERRAIN_DATA},
        {0, 1, {load_terrain_serial_header, load_terrain_serial_data}, LF_TERRAIN},
        {1, 0, {load_terrain_serial_header}, LF_TERRAIN},
    };
    attach_unit();
    use_stand_ins();
    for (const Case& c : cases) {
        SCOPED_TRACE("header " + std::to_string(c.header_result) + ", data " + std::to_string(c.data_result));
        g_ran = {};
        // Only the two terrain procedures get results; any other procedure would return 0.
        g_ran.results = {{load_terrain_serial_header, c.header_result}, {load_terrain_serial_data, c.data_result}};
        unit_seen(1, true, true);
        job.function = LF_TERRAIN;
        script_page(TRANSFER_PAGE, {tech::wait(1500), tech::escape()});
        // The return value is not checked here; only the calls and the function left on the job
        // are.
        DoTransfer(link, job);
        EXPECT_EQ(g_ran.procedures, c.runs);
        EXPECT_EQ(job.function, c.left);
    }
}

// The earlier-generation writers put their bytes into the staging stream; on
// that link the stream is the port, so what they write reaches the unit, and
// it is closed again when the procedure is over.
bool g_staging_was_open = false;
// Records whether staging was open at the moment the procedure ran, then sends a baud command. It
// returns 0 only when send_baud_command reports sent.
int sends_a_baud_command(Job&, Link& link, Technician&) {
    g_staging_was_open = staging_is_open(link);
    return send_baud_command(link, 57600) == BaudCommand::sent ? 0 : 1;
}

TEST_F(TransferPage, EarlierGenerationProceduresWriteThroughThePort) {
    struct Case {
        int generation;
        LoaderFunction function;
        TransferProcedure procedure;
        bool through_port;
    };
    // On generation 1, LF_AIRPORT's procedure must find staging open and its BR 57600 must reach
    // the unit's transcript. On generation 4, LF_BLOCK_TEST must find staging shut and nothing may
    // reach the unit.
    const Case cases[] = {{1, LF_AIRPORT, load_airport_serial, true}, {4, LF_BLOCK_TEST, load_block_test, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.function);
        pages_reset();
        SimConfig config;
        config.generation = c.generation;
        // A fresh simulated unit per case with the case's generation, so the transcript searched
        // below holds only this case's traffic.
        SimUnit& sim = attach_unit(config);
        // Only this one procedure is replaced, so the case's function reaches
        // sends_a_baud_command.
        replace_procedures({{c.procedure, sends_a_baud_command}});
        unit_seen(c.generation, true, true);
        job.function = c.function;
        script_page(TRANSFER_PAGE, {tech::wait(1500), tech::escape()});
        DoTransfer(link, job);
        EXPECT_EQ(g_staging_was_open, c.through_port);
        EXPECT_EQ(sim.transcript_text().find("> BR 57600") != std::string::npos, c.through_port)
            << sim.transcript_text();
        // On both generations, staging is closed once DoTransfer returns.
        EXPECT_FALSE(staging_is_open(link));
    }
}

// A reply the procedure cannot go on with: the unit's words, then the
// question; the answer ends the page and the port is closed.
struct ReplyCase {
    // The unit's reply text handed to reply_accepted.
    const char* reply;
    // The read result passed along with the reply; with an empty reply, -1 brings the timeout
    // question instead of the case's own text.
    int read_result;
    const char* box;  // nullptr: accepted, nothing asked
    // The button the scripted technician presses in the box.
    int answer;
    // What DoTransfer must return after that answer.
    int page_result;
    // The text the status box must end with.
    const char* shown;
};
// Points at the running case so judges_a_reply can reach it; it is set before each DoTransfer.
const ReplyCase* g_reply_case = nullptr;
// Passes the case's reply and read result to reply_accepted, with "OK" as the expected word and
// the refusal question as the box text. Acceptance gives 0, anything else 1.
int judges_a_reply(Job&, Link& link, Technician& technician) {
    return reply_accepted(link, technician, g_reply_case->reply, g_reply_case->read_result, "OK", "Refused\nTry again?")
               ? 0
               : 1;
}

TEST_F(TransferPage, TheTechnicianIsAskedAfterAReplyTheProcedureCannotTake) {
    // "NO: busy" brings the refusal box, and Yes gives RESULT_BACK. "OK: Ready for commands." is
    // refused too and is also reported as a restart. An empty reply with -1 asks the timeout
    // question instead of the given one.
    const ReplyCase cases[] = {
        {"OK", 2, nullptr, 0, RESULT_QUIT, "Communications ready\r\n"},
        {"NO: busy", 8, "Refused\nTry again?", BOX_YES, RESULT_BACK, "Unit sent 'NO: busy'\r\n"},
        {"OK: Ready for commands.", 23, "Refused\nTry again?", BOX_NO, RESULT_QUIT,
         "Unit sent 'OK: Ready for commands.'\r\nThe unit has restarted: what it was sent before is lost\r\n"},
        {"", -1, "Operation timed out\nTry again?", BOX_YES, RESULT_BACK, "Communications ready\r\n"},
    };
    for (const ReplyCase& c : cases) {
        SCOPED_TRACE(c.reply);
        pages_reset();
        attach_unit();
        replace_procedures({{load_block_test, judges_a_reply}});
        g_reply_case = &c;
        unit_seen(4, true, true);
        job.function = LF_BLOCK_TEST;
        // When a box is expected, the answer alone ends the page, so no page script is given.
        // Otherwise the page checks that the port is still open before Escape.
        if (c.box)
            script_expect_box(c.box, "Error", c.answer);
        else
            script_page(TRANSFER_PAGE, {tech::wait(1500), tech::check([] { EXPECT_TRUE(sim_port_is_open()); }),
                                        tech::escape()});
        EXPECT_EQ(DoTransfer(link, job), c.page_result);
        EXPECT_TRUE(page_control(TRANSFER_PAGE, ID_STATUS_BOX).text.ends_with(c.shown))
            << page_control(TRANSFER_PAGE, ID_STATUS_BOX).text;
        // After every outcome, accepted or answered, the port is closed.
        EXPECT_FALSE(sim_port_is_open());
    }
}

TEST(EarlierSoftware, SuitsTheUnitByItsHardwareWord) {
    struct Case {
        uint32_t software, unit;
        int generation;
        bool suits;
    };
    const Case cases[] = {
        {0x12345678, 0x12345678, 1, true},
        {0xFF0F0034, 0xFFFFFFFF, 1, true},   // bytes 34 00 0F FF against an unprogrammed unit
        {0xFF0F0034, 0xFFFFFFFF, 2, false},  // only on the first generation
        {0x00300034, 0x00200034, 1, true},   // the unit's revision is not newer
        {0x00200034, 0x00300034, 1, false},  // the unit is newer than the software
        {0x00300034, 0x00300035, 1, false},  // another board
    };
    for (const Case& c : cases)
        EXPECT_EQ(software_suits_unit(c.software, c.unit, c.generation), c.suits)
            << std::hex << c.software << " on " << c.unit << " generation " << c.generation;
}

TEST_F(TransferPage, EscapeDuringAConfigurationReadQuitsAndKeepsTheBackup) {
    SimConfig config;
    config.parameters.clear();
    // 160 parameter lines of the form "Item000 0x00000000", "Item001 0x00000007", and so on, each
    // value seven times its index, giving the progress bar room to pass 300 before the read ends.
    for (int i = 0; i < 160; ++i) {
        char line[32];
        std::snprintf(line, sizeof line, "Item%03d 0x%08X", i, static_cast<unsigned>(i * 7));
        config.parameters.push_back(line);
    }
    SimUnit& sim = attach_unit(config);
    // An existing backup that the abandoned read must leave byte for byte unchanged.
    const std::string backup = "Kept 0x00000001\nAlso kept 0x00000002\n";
    std::filesystem::create_directories(dir.file("Parameter Files"));
    dir.write("Parameter Files/backup.dat", backup);

    // The setup page chooses a configuration read into backup.dat; the transfer page presses
    // Escape once the progress bar passes 300.
    script_page(SETUP_PAGE, {tech::click(LF_READ_CONFIG), tech::type(ID_PARAMETER_BOX, "backup.dat"),
                             tech::click(ID_SETUP_NEXT)});
    script_page(TRANSFER_PAGE, {tech::escape().when_progress_passes(ID_PROGRESS, 300)});
    run_wizard(std::time(nullptr), link);

    // The wizard must have ended on the transfer page, not gone past it.
    ASSERT_EQ(page_runs().back().template_id, TRANSFER_PAGE);
    EXPECT_EQ(page_runs().back().result, 0) << "Escape quits the program";
    const std::string transcript = sim.transcript_text();
    // The search starts from the last "> RP", so a STARTF sent earlier in the run does not count.
    EXPECT_NE(transcript.find("> STARTF", transcript.rfind("> RP")), std::string::npos)
        << "the unit stopped at start runs again after the abandoned read\n"
        << transcript;
    // A position above 300 but below 400 shows the read stopped soon after Escape instead of
    // running to its end.
    const int position = page_control(TRANSFER_PAGE, ID_PROGRESS).position;
    EXPECT_GT(position, 300);
    EXPECT_LT(position, 400) << "the read stopped at the next line";
    EXPECT_EQ(read_whole_file(dir.file("Parameter Files/backup.dat")), backup);
    // No partial file is left beside the backup either.
    EXPECT_FALSE(std::filesystem::exists(dir.file("Parameter Files/backup.dat.part")));
    EXPECT_FALSE(has(page_control(TRANSFER_PAGE, ID_STATUS_BOX).text, "Done reading configuration"));
}
