/*
 * Checks the configuration read end to end against a simulated unit. Each test scripts the
 * technician's actions on the setup and transfer pages and the answers to message boxes, runs the
 * whole wizard, then inspects what was left behind. That includes the order of page templates
 * shown, the parameter file on disk, the status box, the unit's command transcript and the log.
 * The three cases are a complete read, a read cut short by a pulled cable, and a read refused for
 * a malformed line.
 */
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "app/page_layouts.h"
#include "app/startup.h"
#include "app/wizard_fixture.h"
#include "catalogue/loader_function.h"
#include "platform/clock.h"
#include "platform/window.h"
#include "setup/setup_layout.h"
#include "support/text_checks.h"
#include "support/scripted_pages.h"
#include "support/scripted_window.h"

namespace {
// Reduces the recorded page runs to their template ids, in the order the pages ran, so the whole
// navigation path can be compared as one vector.
std::vector<int> templates_shown() {
    std::vector<int> shown;
    for (const PageRun& run : page_runs()) shown.push_back(run.template_id);
    return shown;
}
}  // namespace

TEST_F(WizardTest, ConfigurationReadFromSetupToFileAndBack) {
    SimUnit& sim = attach_unit();
    // This script serves the first visit to the setup page: it chooses the read function, names
    // the target file and goes on.
    script_page(SETUP_PAGE, {tech::click(LF_READ_CONFIG), tech::type(ID_PARAMETER_BOX, "backup.dat"),
                             tech::click(ID_SETUP_NEXT)});
    // This second script serves the return to the setup page after the transfer, and checks that
    // the function chosen before is still selected.
    script_page(SETUP_PAGE, {tech::check([] {
                                 EXPECT_TRUE(page_control(SETUP_PAGE, LF_READ_CONFIG).checked)
                                     << "the last function is selected again";
                             }),
                             tech::click(ID_SETUP_EXIT)});
    run_wizard(std::time(nullptr), link);

    // A complete read goes through the waiting and transfer pages and comes back to the setup
    // page, where the second script exits.
    EXPECT_EQ(templates_shown(),
              (std::vector<int>{SPLASH_RK5200H, SETUP_PAGE, WAITING_PAGE, TRANSFER_PAGE, SETUP_PAGE}));
    // The file must hold exactly the unit's parameter lines, compared line by line.
    EXPECT_EQ(read_whole_file(dir.file("Parameter Files/backup.dat")), lines_of(sim.parameters()));
    EXPECT_EQ(page_control(TRANSFER_PAGE, ID_OPERATION_TITLE).text, "Configuration Read Complete");
    const std::string box = page_control(TRANSFER_PAGE, ID_STATUS_BOX).text;
    // The status box joins its lines with CRLF, so the searches include "\r\n" and also check that
    // the messages follow each other.
    EXPECT_NE(box.find("Communications ready\r\nReading configuration from unit\r\n"), std::string::npos) << box;
    EXPECT_NE(box.find("Done reading configuration\r\nConfiguration read complete\r\n"), std::string::npos) << box;
    const std::string transcript = sim.transcript_text();
    // Commands the unit received appear in the transcript with a "> " prefix; these checks test
    // only that each command is present, not their order.
    EXPECT_NE(transcript.find("> STOPF"), std::string::npos);
    EXPECT_NE(transcript.find("> RP"), std::string::npos);
    EXPECT_NE(transcript.find("> STARTF"), std::string::npos);
    const std::string log = log_text();
    // The first parameter line, ended with CRLF, must appear in the log.
    EXPECT_NE(log.find(sim.parameters().front() + "\r\n"), std::string::npos) << "each line is noted in the log";
}

TEST_F(WizardTest, ConfigurationReadCutShortKeepsThePreviousBackup) {
    SimConfig config;
    // More lines than one read of the port takes.
    for (int i = 0; i < 400; ++i) config.parameters.push_back("Extra" + std::to_string(1000 + i) + " 0x0000ABCD");
    SimUnit& sim = attach_unit(config);
    // The folder must exist before the old backup can be written into it.
    std::filesystem::create_directories(dir.file("Parameter Files"));
    // Not in the unit's format on purpose: the old file is kept as it was, byte for byte.
    const std::string previous = "Old One 0x00000001\r\nOld Two 0x00000002\nno line end";
    dir.write("Parameter Files/backup.dat", previous);

    script_page(SETUP_PAGE, {tech::click(LF_READ_CONFIG), tech::type(ID_PARAMETER_BOX, "backup.dat"),
                             tech::click(ID_SETUP_NEXT)});
    // The cable comes out after some lines have been stored.
    script_page(TRANSFER_PAGE, {tech::check([&sim] {
                                    sim.config().faults.cable_pulled_after = 0;
                                    const uint8_t jolt = 0;  // the link dies at the next byte the unit sees
                                    // A single byte is pushed into the unit so that the zero-byte
                                    // cable fault fires now, instead of waiting for the program's
                                    // next send.
                                    sim.receive(&jolt, 1, now_ms());
                                    ASSERT_FALSE(sim.connected());
                                }).when_progress_passes(ID_PROGRESS, 100)});
    // Answering No to the retry question ends the program instead of going back to the setup page;
    // the second box follows because the unit can no longer be restarted.
    script_expect_box("Problem reading configuration\nTry again?", "Error", BOX_NO);
    script_expect_box(unit_not_restarted_text("sim"), unit_not_restarted_caption);
    run_wizard(std::time(nullptr), link);

    EXPECT_EQ(templates_shown(), (std::vector<int>{SPLASH_RK5200H, SETUP_PAGE, WAITING_PAGE, TRANSFER_PAGE}));
    // A result of 0 on the last run is what the No answer leaves behind.
    EXPECT_EQ(page_runs().back().result, 0) << "No quits the program";
    EXPECT_EQ(read_whole_file(dir.file("Parameter Files/backup.dat")), previous);
    // The test expects no ".part" file next to the backup after the failed read.
    EXPECT_FALSE(std::filesystem::exists(dir.file("Parameter Files/backup.dat.part")))
        << "nothing of the broken read is left behind";
    const std::string box = page_control(TRANSFER_PAGE, ID_STATUS_BOX).text;
    // The completion message must not appear, because the read never finished.
    EXPECT_EQ(box.find("Done reading configuration"), std::string::npos) << box;
    EXPECT_NE(log_text().find("Error:Problem reading configuration\nTry again?"), std::string::npos);
}

TEST_F(WizardTest, ConfigurationReadRefusesAMalformedLineAndAsksAgain) {
    struct Case {
        const char* line;
        const char* trace;
    };
    // Each case pairs a bad line with the exact diagnostic that must follow the "Problem reading
    // ..." line in the status box.
    const Case cases[] = {
        {"Bad/Name 0x00000001", "3: iRet = 19, i = 3, ch = \"/\", ch(hex) = 0x2f, \r\nwork = \"Bad/Name 0x00000001\"\r\n"},
        {"Bad Value 0x00G00001", "4: iRet = 20, i = 14, ch = \"G\", \r\nwork = \"Bad Value 0x00G00001\"\r\n"},
        {"abc", "5: iRet = 3, \r\nwork = \"abc\"\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Page runs from the previous case are cleared, so templates_shown covers only this run.
        pages_reset();
        SimConfig config;
        // The bad line goes in at index 2, so two good lines come before it.
        config.parameters.insert(config.parameters.begin() + 2, c.line);
        attach_unit(config);
        // Each case starts with a fresh folder and a known previous backup, so the check at the
        // end proves the failed read left that backup untouched.
        std::filesystem::remove_all(dir.file("Parameter Files"));
        std::filesystem::create_directories(dir.file("Parameter Files"));
        dir.write("Parameter Files/backup.dat", "Previous 0x00000000\n");
        script_page(SETUP_PAGE, {tech::click(LF_READ_CONFIG), tech::type(ID_PARAMETER_BOX, "backup.dat"),
                                 tech::click(ID_SETUP_NEXT)});
        // Yes answers the retry question; the next setup-page script then exits.
        script_expect_box("Problem reading configuration\nTry again?", "Error", BOX_YES);
        script_page(SETUP_PAGE, {tech::click(ID_SETUP_EXIT)});
        run_wizard(std::time(nullptr), link);
        EXPECT_EQ(templates_shown(), (std::vector<int>{SPLASH_RK5200H, SETUP_PAGE, WAITING_PAGE, TRANSFER_PAGE,
                                                       SETUP_PAGE}))
            << "Yes returns to the setup page";
        const std::string box = page_control(TRANSFER_PAGE, ID_STATUS_BOX).text;
        EXPECT_NE(box.find(std::string("Problem reading HTAWS parameters\r") + c.trace), std::string::npos) << box;
        EXPECT_EQ(read_whole_file(dir.file("Parameter Files/backup.dat")), "Previous 0x00000000\n");
        EXPECT_NE(log_text().find("Configuration File Transfer Error ... Abort Parameter Read\n"), std::string::npos);
    }
}
