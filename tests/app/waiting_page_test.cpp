// The waiting page: finding the unit with the technician's retries, reading
// its tables, and the questions asked when the chosen database does not suit
// the unit's software.
#include <gtest/gtest.h>

#include <string>

#include "app/page_layouts.h"
#include "app/waiting_page.h"
#include "app/wizard_fixture.h"
#include "catalogue/loader_function.h"
#include "catalogue/unit_names.h"
#include "formats/map_file.h"
#include "formats/sectioned_file.h"
#include "link/commands.h"
#include "setup/setup_page.h"
#include "support/text_checks.h"
#include "support/scripted_pages.h"
#include "support/scripted_window.h"

namespace {
// The box text of a failed search; each Retry repeats the search, and each search writes its lines
// to the log again.
const char* const not_found = "Could not find USB device\nPlease check connections";
// Asked in place of not_found once ten searches have failed.
const char* const not_opened = "Could not open USB port\nPlease check connections";

// Counts occurrences of part in text, overlapping ones included, because each search restarts one
// character after the last match.
int count_of(const std::string& text, const std::string& part) {
    int n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

}  // namespace

class WaitingPage : public WizardTest {
protected:
};

TEST_F(WaitingPage, RetriesTheSearchThenCancelReturnsToSetup) {
    job.function = LF_READ_CONFIG;
    script_expect_box(not_found, "Error", BOX_RETRY);
    script_expect_box(not_found, "Error", BOX_RETRY);
    script_expect_box(not_found, "Error", BOX_CANCEL);
    // Cancel returns 1000, the same value a Yes to the mismatch question gives, and also sets
    // abort_requested.
    EXPECT_EQ(DoWaiting(link, job), 1000);
    EXPECT_TRUE(link.abort_requested);
    const std::string log = log_text();
    EXPECT_EQ(count_of(log, "looking for USB...\n"), 3) << log;
    EXPECT_EQ(count_of(log, "USB not found...\n"), 3) << log;
    EXPECT_EQ(count_of(log, std::string(not_found) + "\n"), 3) << log;
}

TEST_F(WaitingPage, AfterTenSearchesTheOpenQuestionIsAsked) {
    job.function = LF_READ_CONFIG;
    // Ten Retry answers to the not-found box; the failure after the tenth asks not_opened instead,
    // so only ten searches are logged.
    for (int i = 0; i < 10; ++i) script_expect_box(not_found, "Error", BOX_RETRY);
    script_expect_box(not_opened, "Error", BOX_CANCEL);
    EXPECT_EQ(DoWaiting(link, job), 1000);
    EXPECT_EQ(count_of(log_text(), "looking for USB...\n"), 10);
}

TEST_F(WaitingPage, FoundUnitPassesToTheTransferPageByItself) {
    attach_unit();
    job.function = LF_READ_CONFIG;
    // 1001 passes straight on to the transfer page, with no box and no Next button shown.
    EXPECT_EQ(DoWaiting(link, job), 1001);
    EXPECT_TRUE(script_boxes().empty());
    EXPECT_FALSE(page_control(WAITING_PAGE, ID_NEXT).visible) << "the technician does nothing here";
    const std::string log = log_text();
    EXPECT_TRUE(has(log, "... DoWaiting()\nlooking for USB...\n...USB Serial Gadget found\n")) << log;
    EXPECT_TRUE(has(log, "Validating Information\nSerial Number From Unit:12345678\n")) << log;
    EXPECT_FALSE(has(log, "compatibility")) << "no database was chosen: " << log;
}

TEST_F(WaitingPage, TheUnitWhoseTablesWereReadNamesTheBackup) {
    SimConfig swapped;
    // The simulated unit's P table reports a unit number that differs from the stored names. After
    // waiting, the names follow the table, so both the serial text and the backup name carry
    // 0badcafe.
    swapped.p_table.unit_number = 0x0badcafe;
    attach_unit(swapped);
    set_unit_names({"12345678", "Params_SN12345678.dat"});
    job.function = LF_DOWNLOAD_RECORDING;
    EXPECT_EQ(DoWaiting(link, job), 1001);
    EXPECT_EQ(unit_names().serial_text, "0badcafe");
    EXPECT_EQ(unit_names().default_backup_name, "Params_SN0badcafe.dat");
}

TEST_F(WaitingPage, UnreadableTablesAreReportedAndThePageStays) {
    SimConfig config;
    // The unit never answers QP, so its tables cannot be read. The box is shown and the page stays
    // until the technician closes it, which gives 0.
    config.faults.unanswered = {"QP"};
    attach_unit(config);
    job.function = LF_READ_CONFIG;
    script_expect_box("Could not get configuration information from unit", "Loader Error");
    script_page(WAITING_PAGE, {tech::wait(60000), tech::close()});
    EXPECT_EQ(DoWaiting(link, job), 0) << "the page waited until it was closed";
    EXPECT_TRUE(has(log_text(), "Could not get configuration information from unit\n"));
}

// A unit that never answers the wake-up: the page, and the log, say which port
// was tried and how often, in place of "This may take a few seconds...".
TEST_F(WaitingPage, SilentUnitIsNamedWithItsPortAndTheAttempts) {
    SimConfig config;
    config.faults.silent = true;
    attach_unit(config);
    job.function = LF_READ_CONFIG;
    // The waiting text is this reason after two spaces, and the log ends with it.
    const char* const reason = "The unit on sim did not answer after 20 attempts.";
    script_page(WAITING_PAGE, {tech::wait(60000), tech::check([reason] {
                                   EXPECT_EQ(page_control(WAITING_PAGE, ID_WAITING_TEXT).text,
                                             std::string("  ") + reason);
                               }),
                               tech::close()});
    EXPECT_EQ(DoWaiting(link, job), 0);
    EXPECT_TRUE(log_text().ends_with(std::string(reason) + "\n")) << log_text();
}

TEST_F(WaitingPage, MismatchedDatabaseAsksWhetherToReturnOrQuit) {
    struct Case {
        LoaderFunction function;
        const char* told;
        const char* last_line;
    };
    // The airport box's last line has no space before "(YES)", unlike the other three. The box
    // text joins told and last_line with CR LF, while the log gets told alone.
    const Case cases[] = {
        {LF_AIRPORT, "Map compatibility Mis-match\r\nNew Program Must be Loaded First!",
         "Return to Setup(YES) or Quit (NO)"},
        {LF_TERRAIN, "Terrain compatibility Mis-match\r\nNew Program Must be Loaded First!",
         "Return to Setup (YES) or Quit (NO)"},
        {LF_OBSTACLE, "Obstacle compatibility Mis-match\r\nNew Program Must be Loaded First!",
         "Return to Setup (YES) or Quit (NO)"},
        {LF_OVERLAY, "Overlay compatibility Mis-match\r\nNew Program Must be Loaded First!",
         "Return to Setup (YES) or Quit (NO)"},
    };
    // The database files were never read: version 0 against masks without its bit.
    SimConfig config;
    config.p_table.airport_mask = 0x7FFFFFFF;
    // The terrain mask clears bit 0, where the other three masks clear bit 31.
    config.p_table.terrain_mask = 0xFFFFFFFE;
    config.p_table.obstacle_mask = 0x7FFFFFFF;
    config.p_table.overlay_mask = 0x7FFFFFFF;
    attach_unit(config);
    for (const Case& c : cases) {
        // Each function is asked twice on the same unit: Yes returns 1000 for setup, No returns 0
        // and sets abort_requested.
        for (const int answer : {BOX_YES, BOX_NO}) {
            SCOPED_TRACE(std::string(c.told) + (answer == BOX_YES ? " / Yes" : " / No"));
            job.function = c.function;
            script_expect_box(std::string(c.told) + "\r\n" + c.last_line, "Error", answer);
            EXPECT_EQ(DoWaiting(link, job), answer == BOX_YES ? 1000 : 0);
            EXPECT_EQ(link.abort_requested, answer == BOX_NO);
            EXPECT_TRUE(has(log_text(), std::string(c.told) + "\n")) << "logged without its last line";
            // Every expected box has been shown before the next case starts.
            EXPECT_EQ(script_pending(), 0u);
        }
    }
}

TEST_F(WaitingPage, MatchingDatabaseIsLoggedAndPasses) {
    struct Case {
        LoaderFunction function;
        const char* logged;
    };
    // Terrain is checked through LF_TERRAIN_DATA here, where the mismatch test used LF_TERRAIN;
    // both log a terrain compatibility line.
    const Case cases[] = {
        {LF_AIRPORT, "Map compatibility Matched!\n"},
        {LF_TERRAIN_DATA, "Terrain compatibility Matched!\n"},
        {LF_OBSTACLE, "Obstacle compatibility Matched!\n"},
        {LF_OVERLAY, "Overlay compatibility Matched!\n"},
    };
    SimConfig config;
    config.p_table.airport_mask = 0x80000000;  // version 0 is bit 31 for the masks counted from 1
    config.p_table.terrain_mask = 0x00000001;
    config.p_table.obstacle_mask = 0x80000000;
    config.p_table.overlay_mask = 0x80000000;
    attach_unit(config);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.logged);
        job.function = c.function;
        EXPECT_EQ(DoWaiting(link, job), 1001);
        EXPECT_TRUE(has(log_text(), c.logged));
    }
    // A matching database asks the technician nothing.
    EXPECT_TRUE(script_boxes().empty());
}
