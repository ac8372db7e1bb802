// The setup page with the current-generation link: which boxes and buttons
// each function leaves usable, and which folder it shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <string>
#include <variant>
#include <vector>

#include "app/splash.h"
#include "app/startup.h"
#include "app/wizard_fixture.h"
#include "catalogue/loader_function.h"
#include "catalogue/setup_entry.h"
#include "catalogue/upload_settings.h"
#include "platform/paths.h"
#include "setup/job_preparation.h"
#include "setup/setup_layout.h"
#include "support/scripted_pages.h"
#include "support/scripted_window.h"

namespace {
bool ends_with(const std::string& text, const std::string& end) {
    // An empty `end` always matches. A case whose folder is "" therefore accepts whatever the
    // folder box shows.
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}
}  // namespace

TEST_F(WizardTest, SetupPageControlsFollowTheChosenFunction) {
    // Each case is a radio function with the enabled state expected for the system, database and
    // parameter controls. It also holds whether the parameter box is editable, whether its picker
    // is enabled, and the folder the box should end with.
    struct Case {
        LoaderFunction function;
        bool system, database, parameter, parameter_editable, parameter_button;
        const char* folder;  // "" when the folder box keeps what it showed
    };
    // System functions enable the system box, and database functions enable the database box. Read
    // configuration gets an editable parameter box without its picker, while write configuration
    // gets a read-only box with the picker. The two recording functions enable none of them.
    const Case cases[] = {
        {LF_SYSTEM_SOFTWARE, true, false, false, false, false, "System Files"},
        {LF_OS_IMAGE, true, false, false, false, false, "System Files"},
        {LF_BOOT_IMAGE, true, false, false, false, false, "System Files"},
        {LF_TERRAIN, false, true, false, false, false, "Terrain Files"},
        {LF_AIRPORT, false, true, false, false, false, "Airport Files"},
        {LF_OBSTACLE, false, true, false, false, false, "Obstacle Files"},
        {LF_OVERLAY, false, true, false, false, false, "Overlay Files"},
        {LF_READ_CONFIG, false, false, true, true, false, "Parameter Files"},
        {LF_WRITE_CONFIG, false, false, true, false, true, "Parameter Files"},
        {LF_DOWNLOAD_RECORDING, false, false, false, false, false, "Parameter Files"},
        {LF_ERASE_RECORDING, false, false, false, false, false, "Parameter Files"},
    };
    // The unit is attached before the wizard runs, so the setup page opens with the current link
    // and the "Select" buttons.
    attach_unit();
    // This first check runs when the page opens, before any click, and covers the defaults of a
    // first visit.
    std::vector<TechAction> actions{tech::check([] {
        EXPECT_TRUE(page_control(SETUP_PAGE, LF_SYSTEM_SOFTWARE).checked) << "first visit: system software";
        EXPECT_FALSE(page_control(SETUP_PAGE, LF_HASS_CONFIG).visible);
        EXPECT_FALSE(page_control(SETUP_PAGE, LF_NO_GAMMA_CONFIG).visible);
        for (int button : {ID_SYSTEM_BROWSE, ID_DATABASE_BROWSE, ID_PARAMETER_BROWSE})
            EXPECT_EQ(page_control(SETUP_PAGE, button).text, "Select");
        EXPECT_TRUE(page_control(SETUP_PAGE, ID_RESET_UNIT).visible);
        EXPECT_EQ(page_control(SETUP_PAGE, ID_FOOTER).text, legal_text());
    })};
    for (const Case& c : cases) {
        // Each click is followed by its check, all queued for one visit to the setup page.
        actions.push_back(tech::click(c.function));
        actions.push_back(tech::check([c] {
            SCOPED_TRACE("function " + std::to_string(c.function));
            // Four radio buttons, one per group, confirm that only the clicked function is
            // checked.
            for (LoaderFunction other : {LF_SYSTEM_SOFTWARE, LF_TERRAIN, LF_READ_CONFIG, LF_ERASE_RECORDING})
                EXPECT_EQ(page_control(SETUP_PAGE, other).checked, other == c.function);
            EXPECT_EQ(page_control(SETUP_PAGE, ID_SYSTEM_BOX).enabled, c.system);
            EXPECT_EQ(page_control(SETUP_PAGE, ID_SYSTEM_BROWSE).enabled, c.system);
            EXPECT_EQ(page_control(SETUP_PAGE, ID_DATABASE_BOX).enabled, c.database);
            EXPECT_EQ(page_control(SETUP_PAGE, ID_DATABASE_BROWSE).enabled, c.database);
            EXPECT_EQ(page_control(SETUP_PAGE, ID_PARAMETER_BOX).enabled, c.parameter);
            if (c.parameter) {
                // The box's `read_only` flag is the inverse of editable. Read configuration must
                // be typeable, while write configuration must not be.
                EXPECT_EQ(!page_control(SETUP_PAGE, ID_PARAMETER_BOX).read_only, c.parameter_editable);
            }
            EXPECT_EQ(page_control(SETUP_PAGE, ID_PARAMETER_BROWSE).enabled, c.parameter_button);
            EXPECT_TRUE(ends_with(page_control(SETUP_PAGE, ID_FOLDER_BOX).text, c.folder))
                << page_control(SETUP_PAGE, ID_FOLDER_BOX).text;
        }));
    }
    // Airport is clicked last before Exit, so the settings file is expected to hold an APT_DIR
    // line.
    actions.push_back(tech::click(LF_AIRPORT));
    actions.push_back(tech::click(ID_SETUP_EXIT));
    script_page(SETUP_PAGE, actions);
    run_wizard(std::time(nullptr), link);
    EXPECT_NE(read_whole_file(dir.file("upload.cfg")).find("APT_DIR="), std::string::npos)
        << "each choice writes the settings file";
}

TEST_F(WizardTest, SetupPageReadConfigurationOffersTheUnitsBackupName) {
    attach_unit();
    script_page(SETUP_PAGE, {tech::click(LF_READ_CONFIG), tech::check([] {
                                 // The default backup name is "Params_SN" followed by the unit
                                 // number in hex: unit 12345678 gives "Params_SN12345678.dat".
                                 EXPECT_EQ(page_control(SETUP_PAGE, ID_PARAMETER_BOX).text, "Params_SN12345678.dat");
                             }),
                             tech::click(ID_SETUP_EXIT)});
    run_wizard(std::time(nullptr), link);
}

TEST_F(WizardTest, SetupPageReadConfigurationOffersTheUnitsExistingBackup) {
    attach_unit();
    std::filesystem::create_directories(dir.file("Parameter Files"));
    // Of the two existing files, only the one whose name contains the unit number 12345678 is
    // offered. "aa_other_unit.dat" is passed over even though it sorts first.
    dir.write("Parameter Files/aa_other_unit.dat", "A 0x00000001\n");
    dir.write("Parameter Files/zz_12345678_backup.dat", "A 0x00000001\n");
    script_page(SETUP_PAGE, {tech::click(LF_READ_CONFIG), tech::check([] {
                                 EXPECT_EQ(page_control(SETUP_PAGE, ID_PARAMETER_BOX).text,
                                           "zz_12345678_backup.dat");
                             }),
                             tech::click(ID_SETUP_EXIT)});
    run_wizard(std::time(nullptr), link);
}

TEST_F(WizardTest, SetupPageWithoutTheCurrentLinkPicksSingleFiles) {
    struct Case {
        LoaderFunction function;
        bool system, database, parameter, parameter_button;
    };
    // No instrument answered at start: terrain and airport are disabled, so
    // only these functions can be chosen.
    const Case cases[] = {
        {LF_READ_CONFIG, false, false, true, true},
        {LF_WRITE_CONFIG, false, false, true, true},
        {LF_SYSTEM_SOFTWARE, true, false, false, false},
    };
    // With no unit answering, the folder box and its picker are disabled, as are terrain and
    // airport. The system picker's text is not "Select".
    std::vector<TechAction> actions{tech::check([] {
        EXPECT_FALSE(page_control(SETUP_PAGE, ID_FOLDER_BOX).enabled);
        EXPECT_FALSE(page_control(SETUP_PAGE, ID_FOLDER_BROWSE).enabled);
        EXPECT_FALSE(page_control(SETUP_PAGE, LF_TERRAIN).enabled);
        EXPECT_FALSE(page_control(SETUP_PAGE, LF_AIRPORT).enabled);
        EXPECT_NE(page_control(SETUP_PAGE, ID_SYSTEM_BROWSE).text, "Select");
    })};
    for (const Case& c : cases) {
        actions.push_back(tech::click(c.function));
        actions.push_back(tech::check([c] {
            SCOPED_TRACE("function " + std::to_string(c.function));
            EXPECT_TRUE(page_control(SETUP_PAGE, c.function).checked);
            EXPECT_EQ(page_control(SETUP_PAGE, ID_SYSTEM_BOX).enabled, c.system);
            EXPECT_EQ(page_control(SETUP_PAGE, ID_SYSTEM_BROWSE).enabled, c.system);
            EXPECT_EQ(page_control(SETUP_PAGE, ID_DATABASE_BOX).enabled, c.database);
            EXPECT_EQ(page_control(SETUP_PAGE, ID_PARAMETER_BOX).enabled, c.parameter);
            EXPECT_EQ(page_control(SETUP_PAGE, ID_PARAMETER_BROWSE).enabled, c.parameter_button);
        }));
    }
    // The model timer keeps looking for an instrument while the page is open.
    actions.push_back(tech::wait(16000));
    actions.push_back(tech::check([] {
        EXPECT_TRUE(page_control(SETUP_PAGE, LF_SYSTEM_SOFTWARE).checked) << "the choice survives the ticks";
    }));
    // Closing the window ends the setup page with result 0, and its title carries the
    // no-instrument notice.
    actions.push_back(tech::close());
    script_page(SETUP_PAGE, actions);
    run_wizard(std::time(nullptr), link);
    EXPECT_EQ(page_runs().back().template_id, SETUP_PAGE);
    EXPECT_EQ(page_runs().back().result, 0);
    EXPECT_NE(page_runs().back().title.find("  --  NO INSTRUMENT DETECTED "), std::string::npos)
        << page_runs().back().title;
}

TEST_F(WizardTest, SetupPageTakesUpAUnitPluggedInWhileItIsOpen) {
    const std::string airports = dir.file("Kept Airports");
    std::filesystem::create_directories(airports);
    // A preset APT_DIR in upload.cfg is the folder the airport choice must show once the unit is
    // found.
    dir.write("upload.cfg", "APT_DIR=" + airports + "\n");
    // The unit is attached while the page is open. The 6000 wait lets the page's timer find it and
    // switch to the current link.
    script_page(SETUP_PAGE, {tech::check([this] { attach_unit(); }), tech::wait(6000), tech::check([] {
                                 EXPECT_EQ(page_control(SETUP_PAGE, ID_SYSTEM_BROWSE).text, "Select");
                                 EXPECT_TRUE(page_control(SETUP_PAGE, ID_FOLDER_BROWSE).enabled);
                                 EXPECT_TRUE(ends_with(page_control(SETUP_PAGE, ID_FOLDER_BOX).text, "System Files"))
                                     << page_control(SETUP_PAGE, ID_FOLDER_BOX).text;
                             }),
                             tech::click(LF_AIRPORT), tech::check([airports] {
                                 EXPECT_EQ(page_control(SETUP_PAGE, ID_FOLDER_BOX).text, airports);
                             }),
                             tech::click(ID_SETUP_EXIT)});
    run_wizard(std::time(nullptr), link);
    EXPECT_NE(page_runs().back().title.find("  --  Setup for RK5200H"), std::string::npos) << page_runs().back().title;
    // Lines as written in text mode: CR LF on Windows.
    std::string config = read_whole_file(dir.file("upload.cfg"));
    // Carriage returns are removed so the same line checks hold on Windows and elsewhere.
    std::erase(config, '\r');
    EXPECT_NE(config.find("APT_DIR=" + airports + "\n"), std::string::npos) << config;
    // Taking up the unit must not write an empty PGM_DIR line into the settings file.
    EXPECT_EQ(config.find("PGM_DIR=\n"), std::string::npos) << config;
}

// The unit swapped after the page offered the first unit's backup name: the
// configuration read goes to the second unit's own file, and the next visit
// offers that unit's name again, not the one offered before.
TEST_F(WizardTest, ReadConfigurationBacksUpTheUnitWhoseTablesWereRead) {
    attach_unit();
    SimConfig other;
    other.p_table.unit_number = 0x0badcafe;
    // The unit is swapped after the first name has been offered. Next then reads the second unit's
    // tables, and the backup follows that unit.
    script_page(SETUP_PAGE, {tech::click(LF_READ_CONFIG), tech::check([this, other] {
                                 EXPECT_EQ(page_control(SETUP_PAGE, ID_PARAMETER_BOX).text, "Params_SN12345678.dat");
                                 attach_unit(other);
                             }),
                             tech::click(ID_SETUP_NEXT)});
    script_page(SETUP_PAGE, {tech::check([] {
                                 EXPECT_EQ(page_control(SETUP_PAGE, ID_PARAMETER_BOX).text, "Params_SN0badcafe.dat");
                             }),
                             tech::click(ID_SETUP_EXIT)});
    run_wizard(std::time(nullptr), link);
    EXPECT_TRUE(std::filesystem::exists(dir.file("Parameter Files/Params_SN0badcafe.dat")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("Parameter Files/Params_SN12345678.dat")))
        << "the first unit's backup is not overwritten";
}

TEST_F(WizardTest, SetupPageRefusesAnOverLongParameterPathInABox) {
    attach_unit();
    // A 250-character name joined to the test folder and "Parameter Files" exceeds 259 characters.
    // Next shows the error box and the page stays, so Exit is still needed.
    const std::string name(250, 'p');
    const std::string path = dir.path() + path_separator + "Parameter Files" + path_separator + name;
    script_expect_box("Path too long (more than 259 characters): " + path, "Error");
    script_page(SETUP_PAGE, {tech::click(LF_READ_CONFIG), tech::type(ID_PARAMETER_BOX, name),
                             tech::click(ID_SETUP_NEXT), tech::click(ID_SETUP_EXIT)});
    run_wizard(std::time(nullptr), link);
    EXPECT_EQ(page_runs().back().template_id, SETUP_PAGE);
}

// Next's checks without the page: a refusal comes back with its boxes, logged
// but not shown (the page or the command line shows them), a choice that
// passes as the job the pages after it run.
TEST_F(WizardTest, PrepareHandsBackTheJobOrTheRefusalUnshown) {
    // `prepare` is called directly on the catalogue set up over the test folder, with no page
    // running.
    catalogue_setup_entry(dir.path());
    const std::string obstacles = "No loadable obstacles found in: '" + upload_setting(OBS_DIR) + "'.";
    struct Case {
        LoaderFunction function;
        const char* parameter_file;
        std::vector<std::string> refused;  // the boxes' texts; none with `ready`
        bool ready;
    };
    // Obstacle is refused with one box, because the folder holds no obstacles. HASS configuration
    // is refused with no box at all. Read configuration with a file name, and erase recording,
    // come back as jobs.
    const Case cases[] = {
        {LF_OBSTACLE, "", {obstacles}, false},
        {LF_HASS_CONFIG, "", {}, false},
        {LF_READ_CONFIG, "mine.dat", {}, true},
        {LF_ERASE_RECORDING, "", {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.function);
        const std::variant<Job, Refusal> prepared =
            prepare(c.function, {.current_way = true, .parameter_file = c.parameter_file});
        ASSERT_EQ(std::holds_alternative<Job>(prepared), c.ready);
        if (const Job* job = std::get_if<Job>(&prepared)) {
            EXPECT_EQ(job->function, c.function);
            if (c.function == LF_READ_CONFIG) {
                // The job's parameter file is the typed name joined to the PRM_DIR setting.
                EXPECT_EQ(job->parameter_file, upload_setting(PRM_DIR) + path_separator + c.parameter_file);
            }
            continue;
        }
        std::vector<std::string> refused;
        for (const RefusalBox& box : std::get<Refusal>(prepared).boxes) refused.push_back(box.text);
        EXPECT_EQ(refused, c.refused);
        // Each refusal text reaches the log even though no box was shown.
        for (const std::string& text : c.refused) EXPECT_TRUE(log_text().find(text) != std::string::npos) << text;
    }
    // `prepare` itself never shows a box, whether it refuses or not.
    EXPECT_TRUE(script_boxes().empty());
}

TEST(SetupLayout, FolderBoxIsLabelledAsThePickerItOpens) {
    const auto& controls = setup_page_layout().controls;
    // At least one setup control must carry the picker's label text.
    EXPECT_TRUE(std::any_of(controls.begin(), controls.end(), [](const ControlDecl& c) {
        return std::string(c.text) == "Select Top Level Directory";
    }));
}

// An earlier-generation unit has no model text, yet its airport and terrain
// loads are offered; no unit at all offers neither.
TEST_F(WizardTest, SetupPageOffersAnEarlierUnitItsAirportAndTerrainLoads) {
    SimConfig config;
    // A generation-1 unit with this hardware id gives a title with the no-instrument notice, yet
    // terrain and airport stay enabled.
    config.generation = 1;
    config.p_table.hardware_id = 0x12345FFF;
    attach_unit(config);
    script_page(SETUP_PAGE, {tech::check([] {
                                 EXPECT_TRUE(page_control(SETUP_PAGE, LF_TERRAIN).enabled);
                                 EXPECT_TRUE(page_control(SETUP_PAGE, LF_AIRPORT).enabled);
                             }),
                             tech::close()});
    run_wizard(std::time(nullptr), link);
    EXPECT_EQ(page_runs().back().template_id, SETUP_PAGE);
    EXPECT_NE(page_runs().back().title.find("  --  NO INSTRUMENT DETECTED "), std::string::npos);
}
