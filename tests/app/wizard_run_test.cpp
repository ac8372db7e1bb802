// A run of the program from the log header to the farewell to the unit: the
// page loop's table, the splash picture for the attached unit, and the
// "STOPF"/"STARTF" pair a served unit gets unless a reset was ordered.
#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "app/page_layouts.h"
#include "app/page_loop.h"
#include "app/splash.h"
#include "app/startup.h"
#include "app/wizard_fixture.h"
#include "setup/setup_layout.h"
#include "support/text_checks.h"
#include "support/scripted_pages.h"
#include "support/scripted_window.h"

namespace {
// Collects the template id of every page the scripted window ran, in run order, so a test can
// compare the whole sequence of pages in one expectation.
std::vector<int> templates_shown() {
    std::vector<int> shown;
    for (const PageRun& run : page_runs()) shown.push_back(run.template_id);
    return shown;
}

// Gives each state a printable name so a failing expectation shows words rather than enum values;
// "?" covers a value outside the four cases.
const char* name_of(WizardState s) {
    switch (s) {
        case WizardState::setup: return "setup";
        case WizardState::waiting: return "waiting";
        case WizardState::transfer: return "transfer";
        case WizardState::end: return "end";
    }
    return "?";
}
}  // namespace

// Checks next_wizard_state as a pure table of shown page and result code against the state that
// must follow. Per the rows, 0 ends the program from each of the three pages, and 1001 moves one
// page on: setup to waiting, waiting to transfer, transfer to end. From waiting or transfer, 1000
// and 1002 return to setup. From setup, 1002 goes to waiting. From transfer, 4 goes back to
// waiting and 7 ends.
TEST(PageLoop, EachPageResultLeadsToTheNextPage) {
    struct Case {
        WizardState shown;
        int result;
        WizardState next;
    };
    const Case cases[] = {
        {WizardState::setup, 0, WizardState::end},
        {WizardState::setup, 1001, WizardState::waiting},
        {WizardState::setup, 1002, WizardState::waiting},
        {WizardState::waiting, 0, WizardState::end},
        {WizardState::waiting, 1000, WizardState::setup},
        {WizardState::waiting, 1002, WizardState::setup},
        {WizardState::waiting, 1001, WizardState::transfer},
        {WizardState::transfer, 0, WizardState::end},
        {WizardState::transfer, 1000, WizardState::setup},
        {WizardState::transfer, 1002, WizardState::setup},
        {WizardState::transfer, 4, WizardState::waiting},
        {WizardState::transfer, 1001, WizardState::end},
        {WizardState::transfer, 7, WizardState::end},
    };
    // Compares names as strings so a mismatch prints readable states, and the message names the
    // page and result of the failing row.
    for (const Case& c : cases)
        EXPECT_EQ(name_of(next_wizard_state(c.shown, c.result)), std::string(name_of(c.next)))
            << "page " << name_of(c.shown) << " ended with " << c.result;
}

// Checks both decisions taken from the model text: which splash template is shown and whether the
// unit is served. Per the rows, every text given its own or the family picture is also served.
// Every other text gets the other-unit picture and is not served: a differing fifth and sixth
// character, a seventh character other than 'H', and texts shorter than seven characters. The
// empty text alone gets the no-unit picture.
TEST(Splash, PictureFollowsTheModelText) {
    struct Case {
        const char* model;
        int template_id;
        bool served;
    };
    const Case cases[] = {
        {"", SPLASH_NO_UNIT, false},
        {"RK5200H", SPLASH_RK5200H, true},
        {"RK5250H", SPLASH_FAMILY, true},
        {"XY5250H", SPLASH_FAMILY, true},   // only the third and fourth characters name the family
        {"RK4400H", SPLASH_OTHER_UNIT, false},
        {"RK5270H", SPLASH_OTHER_UNIT, false},
        {"RK5250X", SPLASH_OTHER_UNIT, false},
        {"RK5200", SPLASH_OTHER_UNIT, false},  // no seventh character
        {"RK52", SPLASH_OTHER_UNIT, false},
    };
    // Both messages quote the model text so an empty text is still visible in a failure.
    for (const Case& c : cases) {
        EXPECT_EQ(splash_template_for(c.model), c.template_id) << '"' << c.model << '"';
        EXPECT_EQ(is_served_model(c.model), c.served) << '"' << c.model << '"';
    }
}

// Pins the header byte for byte. It is two CRLF pairs, then a bare newline, then two rules of 73
// '=' characters, each on its own line, then the local date line and a blank line.
TEST_F(WizardTest, LogHeaderBeginsEveryRun) {
    const std::time_t started = 1700000000;  // 14 or 15 November in every time zone: two-digit day
    write_log_header(started);
    char date[32];
    // Formats the same instant in local time with the log's own format, so the expected text
    // matches in whatever time zone the test runs.
    std::strftime(date, sizeof date, "%a %b %d %H:%M:%S %Y", std::localtime(&started));
    // A 24-character result confirms the two-digit day, so the expected text has the same length
    // as the line the log writes.
    ASSERT_EQ(std::string(date).size(), 24u);
    const std::string rule(73, '=');
    const std::string nl = "\n";
    EXPECT_EQ(log_text(), "\r\n\r\n" + nl + rule + nl + rule + nl + "The current date and time: " + date + nl + nl);
}

// Without a unit the setup page's Back control must be both hidden and disabled; the script checks
// that, then clicks Exit.
TEST_F(WizardTest, WithoutAUnitTheSplashShowsNoUnitAndNothingIsSentAtExit) {
    script_page(SETUP_PAGE, {tech::check([] {
                                 EXPECT_FALSE(page_control(SETUP_PAGE, ID_SETUP_BACK).visible);
                                 EXPECT_FALSE(page_control(SETUP_PAGE, ID_SETUP_BACK).enabled);
                             }),
                             tech::click(ID_SETUP_EXIT)});
    run_wizard(std::time(nullptr), link);

    EXPECT_EQ(templates_shown(), (std::vector<int>{SPLASH_NO_UNIT, SETUP_PAGE}));
    EXPECT_EQ(page_runs().front().title, program_title()) << "the splash names the program";
    EXPECT_EQ(page_control(SPLASH_NO_UNIT, ID_LEGAL).text, legal_text());
    // A run without a unit must show no message box at all.
    EXPECT_TRUE(script_boxes().empty());
    const std::string log = log_text();
    EXPECT_TRUE(has(log, "... DoSplash()\n")) << log;
    EXPECT_TRUE(has(log, "... DoSetup()\n")) << log;
    // The date line must come before the splash's trace line, so the header is written first.
    EXPECT_LT(log.find("The current date and time: "), log.find("... DoSplash()"));
}

// Searching the simulated unit's transcript shows STOPF and STARTF each sent exactly once, with
// the stop before the start.
TEST_F(WizardTest, ServedUnitIsStoppedForTheRunAndStartedAgainAtExit) {
    SimUnit& sim = attach_unit();
    script_page(SETUP_PAGE, {tech::click(ID_SETUP_EXIT)});
    run_wizard(std::time(nullptr), link);

    EXPECT_EQ(templates_shown(), (std::vector<int>{SPLASH_RK5200H, SETUP_PAGE}));
    const std::string transcript = sim.transcript_text();
    const std::size_t stop = transcript.find("> STOPF");
    ASSERT_NE(stop, std::string::npos) << transcript;
    // Searching again from one past the first hit finds a second copy if there is one.
    EXPECT_EQ(transcript.find("> STOPF", stop + 1), std::string::npos) << "sent once";
    const std::size_t start = transcript.find("> STARTF");
    ASSERT_NE(start, std::string::npos) << transcript;
    EXPECT_LT(stop, start);
    EXPECT_EQ(transcript.find("> STARTF", start + 1), std::string::npos) << "sent once";
}

// Both ways of dismissing the splash, a window close request and the Escape key, must end the
// program before the setup page and still send STARTF.
TEST_F(WizardTest, ClosingTheSplashEndsTheProgramAndStillRestartsTheUnit) {
    struct Case {
        const char* how;
        TechAction action;
    };
    const Case cases[] = {{"close request", tech::close()}, {"Escape", tech::escape()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        // The scripted pages are reset and a unit is attached again on every pass, so the second
        // case's page list holds only its own splash.
        pages_reset();
        SimUnit& sim = attach_unit();
        script_page(SPLASH_RK5200H, {c.action});
        run_wizard(std::time(nullptr), link);
        EXPECT_EQ(templates_shown(), (std::vector<int>{SPLASH_RK5200H})) << "no setup page";
        EXPECT_NE(sim.transcript_text().find("> STARTF"), std::string::npos) << "the unit stopped at start runs again";
    }
}

// The first reset dialog is cancelled, which keeps the setup page open, and the second chooses
// maintenance mode, which ends the program.
TEST_F(WizardTest, ResetHtawsSendsTheModeAndEndsTheProgramWithoutRestartingFlight) {
    SimUnit& sim = attach_unit();
    script_page(SETUP_PAGE, {tech::click(ID_RESET_UNIT)});
    script_page(RESET_MODE_DIALOG, {tech::check([] {
                                        EXPECT_FALSE(page_control(RESET_MODE_DIALOG, ID_FACTORY_MODE).visible)
                                            << "factory mode is never offered";
                                    }),
                                    tech::click(ID_RESET_CANCEL)});
    script_page(SETUP_PAGE, {tech::click(ID_RESET_UNIT)});
    script_page(RESET_MODE_DIALOG, {tech::click(ID_MAINTENANCE_MODE)});
    run_wizard(std::time(nullptr), link);

    EXPECT_EQ(templates_shown(),
              (std::vector<int>{SPLASH_RK5200H, SETUP_PAGE, RESET_MODE_DIALOG, RESET_MODE_DIALOG}))
        << "Cancel leaves the setup page open; a mode ends the program";
    // Only one setup page ran, both dialogs having opened from within it. Its result 0 is the
    // value next_wizard_state maps to end from setup.
    EXPECT_EQ(page_runs()[1].result, 0);
    const std::string transcript = sim.transcript_text();
    // Maintenance mode goes out as "RESET 1", never as "RESET 0". STARTF is withheld because a
    // reset was ordered.
    EXPECT_TRUE(has(transcript, "> RESET 1\n")) << transcript;
    EXPECT_FALSE(has(transcript, "> RESET 0")) << transcript;
    EXPECT_FALSE(has(transcript, "> STARTF")) << "a reset was ordered: the unit restarts by itself\n" << transcript;
}

// With no unit, choosing a mode still ends the program right after the dialog. The run's pages are
// the only thing checked.
TEST_F(WizardTest, ResetHtawsWithNoUnitSendsNothingAndStillEnds) {
    script_page(SETUP_PAGE, {tech::click(ID_RESET_UNIT)});
    script_page(RESET_MODE_DIALOG, {tech::click(ID_FLIGHT_MODE)});
    run_wizard(std::time(nullptr), link);
    EXPECT_EQ(templates_shown(), (std::vector<int>{SPLASH_NO_UNIT, SETUP_PAGE, RESET_MODE_DIALOG}));
}
