/*
 * Runs the setup page, where the technician picks a loader function and its files, and hands the
 * prepared job back through the Job that DoSetup was given. The page works one of two ways, chosen
 * by whether the unit's port was seen. On the current way, the boxes are read-only displays filled
 * from the catalogue, and each "Select" button lists versions. On the earlier way, files are
 * picked one by one, and a 5 s timer keeps detecting the unit until its port appears, then
 * switches the page over. All handlers share one SetupState that DoSetup fills before page_run.
 * The functions for runs without a page rebuild the same box texts.
 */
#include "setup/setup_page.h"

#include <algorithm>

#include "catalogue/catalogue.h"
#include "catalogue/earlier_generation_files.h"
#include "catalogue/parameter_file.h"
#include "catalogue/setup_entry.h"
#include "catalogue/upload_settings.h"
#include "catalogue/version_select.h"
#include "link/commands.h"
#include "link/connection.h"
#include "link/responsive_wait.h"
#include "link/serial.h"
#include "output/log.h"
#include "output/status_shown.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "setup/job_preparation.h"
#include "setup/setup_layout.h"
#include "setup/setup_model.h"
#include "setup/version_select_dialog.h"
#include "unit/identity.h"
#include "unit/model.h"

namespace {
// Timer id, used only on the earlier way; each tick detects the unit again and is spaced
// earlier_timer_ms apart.
constexpr int earlier_timer = 1;
constexpr uint32_t earlier_timer_ms = 5000;

// The loader functions double as the ids of the page's radio buttons: check_only checks them by
// these values and on_command matches command ids against them. LF_BLOCK_TEST is not among them
// and is handled as a plain command.
constexpr LoaderFunction radios[] = {LF_SYSTEM_SOFTWARE, LF_OS_IMAGE,    LF_BOOT_IMAGE,     LF_TERRAIN,
                                     LF_AIRPORT,         LF_OBSTACLE,    LF_OVERLAY,        LF_READ_CONFIG,
                                     LF_WRITE_CONFIG,    LF_HASS_CONFIG, LF_NO_GAMMA_CONFIG, LF_DOWNLOAD_RECORDING,
                                     LF_ERASE_RECORDING};

// A single instance, g_setup, serves every handler; setup_page_reset rebuilds it and keeps only
// the three start-up texts.
struct SetupState {
    std::string top_directory;
    std::string legal_text;
    std::string program_title;
    LoaderFunction selected_function = LF_SYSTEM_SOFTWARE;
    // Changed only by next(), so reopening the page, a model change or the switch to the current
    // way restores the function the technician last went on with, not the last one merely clicked.
    LoaderFunction remembered_function = LF_SYSTEM_SOFTWARE;
    // Where Next hands the prepared job, while the page runs.
    Job* job = nullptr;
    // Read Configuration's file name as the technician typed or picked it;
    // empty while the page offers the unit's own backup name.
    std::string typed_parameter_name;
    // The unit's backup name as offer_choice last put it in the parameter box, or empty when a
    // typed name is shown; next() compares the box against it to tell whether the technician
    // edited it.
    std::string offered_parameter_name;
    std::string earlier_parameter_path;
    // Set while earlier_tick runs, so that a tick arriving during detection returns at once
    // instead of nesting a second detection.
    bool timer_work_running = false;
    // The page works with the catalogue once the unit's port has been found:
    // from its opening, or from the detection tick that first finds it.
    bool current_way = false;
    // The run's link, handed to the page for as long as it runs.
    Link* link = nullptr;
};
SetupState g_setup;

// parameter_read_only is applied only on the current way. parameter_button governs the parameter
// "Select" button there, while the earlier way enables that button with the box.
struct BoxStates {
    bool system, database, parameter, parameter_read_only, parameter_button;
};

// Each function's box layout. Read Configuration, for example, gets a writable parameter box whose
// button is disabled on the current way, so the name is typed. Write Configuration gets a
// read-only box with its button enabled. Recordings and anything else fall to the default: every
// box disabled.
BoxStates boxes_for(LoaderFunction f) {
    switch (f) {
        case LF_SYSTEM_SOFTWARE:
        case LF_OS_IMAGE:
        case LF_BOOT_IMAGE: return {true, false, false, true, false};
        case LF_TERRAIN:
        case LF_AIRPORT:
        case LF_OBSTACLE:
        case LF_OVERLAY: return {false, true, false, true, false};
        case LF_READ_CONFIG: return {false, false, true, false, false};
        case LF_WRITE_CONFIG: return {false, false, true, true, true};
        case LF_HASS_CONFIG:
        case LF_NO_GAMMA_CONFIG: return {false, false, true, true, false};
        default: return {false, false, false, true, false};
    }
}

void apply_boxes(Page page, const BoxStates& b, bool with_parameter_button) {
    control_enable(page, ID_SYSTEM_BOX, b.system);
    control_enable(page, ID_SYSTEM_BROWSE, b.system);
    control_enable(page, ID_DATABASE_BOX, b.database);
    control_enable(page, ID_DATABASE_BROWSE, b.database);
    control_enable(page, ID_PARAMETER_BOX, b.parameter);
    control_enable(page, ID_PARAMETER_BROWSE, with_parameter_button ? b.parameter_button : b.parameter);
}

void check_only(Page page, LoaderFunction f) {
    for (LoaderFunction r : radios) control_check(page, r, r == f);
}

// The upload setting that holds the function's folder. When there is none (recordings, block
// test), select_current stops before touching the boxes and the folder browse does nothing.
std::optional<UploadSetting> folder_of(LoaderFunction f) {
    switch (f) {
        case LF_SYSTEM_SOFTWARE:
        case LF_OS_IMAGE:
        case LF_BOOT_IMAGE: return PGM_DIR;
        case LF_TERRAIN: return TRN_DIR;
        case LF_AIRPORT: return APT_DIR;
        case LF_OBSTACLE: return OBS_DIR;
        case LF_OVERLAY: return OVL_DIR;
        case LF_READ_CONFIG:
        case LF_WRITE_CONFIG: return PRM_DIR;
        case LF_HASS_CONFIG: return HAS_DIR;
        case LF_NO_GAMMA_CONFIG: return NGM_DIR;
        default: return std::nullopt;
    }
}

// HASS and no-gamma configurations show their own catalogues; every other function takes the
// catalogue catalogue_of_function gives it.
std::optional<CatalogueKind> shown_catalogue(LoaderFunction f) {
    if (f == LF_HASS_CONFIG) return CAT_HASS;
    if (f == LF_NO_GAMMA_CONFIG) return CAT_NO_GAMMA;
    return catalogue_of_function(f);
}

// A function without a system or database box falls to the parameter box; LF_DOWNLOAD_RECORDING,
// for instance, yields ID_PARAMETER_BOX.
int box_of(LoaderFunction f) {
    const BoxStates b = boxes_for(f);
    return b.system ? ID_SYSTEM_BOX : b.database ? ID_DATABASE_BOX : ID_PARAMETER_BOX;
}

// An earlier-generation unit found on the "Gadget Serial" port takes its
// terrain in the earlier form (a "_theader.bin" and "_tdata.bin" pair): the
// page offers those files, as the transfer page takes such a unit's system
// image from the earlier ".hex" files.
bool earlier_terrain_on_current_way(LoaderFunction f) {
    // All three conditions must hold: terrain is chosen, the page is on the current way, and the
    // unit that answered is an earlier-generation one.
    return f == LF_TERRAIN && g_setup.current_way && g_model.earlier_unit_answered;
}

std::vector<std::string> earlier_terrain_files() {
    return earlier_candidates(g_setup.top_directory, EarlierFile::terrain_data);
}

// The file already chosen wins. Otherwise the first candidate found in the top directory is
// offered, or an empty text when none is found.
std::string offered_earlier_terrain() {
    if (!earlier_terrain_data_file().empty()) return earlier_terrain_data_file();
    const std::vector<std::string> found = earlier_terrain_files();
    return found.empty() ? std::string() : found.front();
}

// Keeps the text after the last slash or backslash: "D:\\t\\x_tdata.bin" becomes "x_tdata.bin".
// Without a separator, find_last_of gives npos, npos + 1 wraps to 0, and the whole text is kept.
std::vector<std::string> file_names(const std::vector<std::string>& paths) {
    std::vector<std::string> names;
    for (const std::string& path : paths) names.push_back(path.substr(path.find_last_of("\\/") + 1));
    return names;
}

// The list shows bare names, with the entry matching the box's full path preselected (-1 when none
// matches). A cancelled list changes nothing; a chosen line stores and shows the full path at the
// same index.
void choose_earlier_terrain(Page page) {
    const std::vector<std::string> files = earlier_terrain_files();
    const auto shown = std::find(files.begin(), files.end(), control_text(page, ID_DATABASE_BOX));
    const int initial = shown == files.end() ? -1 : int(shown - files.begin());
    const std::optional<int> chosen = run_list_select(file_names(files), initial);
    if (!chosen) return;
    set_earlier_terrain_data_file(files[std::size_t(*chosen)]);
    control_set_text(page, ID_DATABASE_BOX, files[std::size_t(*chosen)]);
}

// The text the function's box offers, its list refreshed first; nothing for
// a function without a box.
std::optional<std::string> offer_choice(LoaderFunction f) {
    // The earlier terrain pair is checked first, as it bypasses the catalogue entirely.
    if (earlier_terrain_on_current_way(f)) return offered_earlier_terrain();
    const auto kind = shown_catalogue(f);
    if (!kind) return std::nullopt;
    catalogue_refresh(*kind);
    // Read Configuration offers the unit's backup name until the technician types a name. Once one
    // is typed, offered_parameter_name is cleared and the typed name is returned, so a refresh
    // never overwrites it.
    if (f == LF_READ_CONFIG) {
        g_setup.offered_parameter_name = g_setup.typed_parameter_name.empty() ? unit_backup_name() : "";
        return g_setup.typed_parameter_name.empty() ? g_setup.offered_parameter_name : g_setup.typed_parameter_name;
    }
    return catalogue_display(*kind);
}

// Functions without a catalogue leave their box as it was.
void show_choice(Page page, LoaderFunction f) {
    if (const auto text = offer_choice(f)) control_set_text(page, box_of(f), *text);
}

// The choice's text of the page's box.
std::string& box_text(SetupChoice& choice, int box) {
    if (box == ID_SYSTEM_BOX) return choice.system_file;
    return box == ID_DATABASE_BOX ? choice.database_file : choice.parameter_file;
}

// On the current way, on_command calls this before every command, so these controls come back on
// whatever an earlier selection or model adjustment disabled.
void enable_current_functions(Page page) {
    for (LoaderFunction r : {LF_SYSTEM_SOFTWARE, LF_AIRPORT, LF_TERRAIN, LF_OBSTACLE, LF_OVERLAY,
                             LF_DOWNLOAD_RECORDING, LF_ERASE_RECORDING})
        control_enable(page, r, true);
    control_enable(page, ID_FOLDER_BOX, true);
    control_enable(page, ID_FOLDER_BROWSE, true);
    control_enable(page, ID_RESET_UNIT, true);
}

// Each selection writes the upload configuration to the top directory, so the settings file
// follows the page. Box enabling and read-only state are set before the early return. Functions
// without a folder therefore still get their boxes disabled, but keep the old texts.
void select_current(Page page, LoaderFunction f) {
    g_setup.selected_function = f;
    write_upload_config(g_setup.top_directory);
    check_only(page, f);
    const BoxStates b = boxes_for(f);
    apply_boxes(page, b, true);
    control_set_read_only(page, ID_PARAMETER_BOX, b.parameter_read_only);
    const auto folder = folder_of(f);
    if (!folder) return;
    show_choice(page, f);
    control_set_text(page, ID_FOLDER_BOX, upload_setting(*folder));
}

// Read and Write Configuration, like system software, use the model's temporary path; only HASS
// and no-gamma have their own.
const std::string& earlier_parameter_path_for(LoaderFunction f) {
    const ParameterFileNames& names = g_model.parameter_files;
    if (f == LF_HASS_CONFIG) return names.hass_path;
    if (f == LF_NO_GAMMA_CONFIG) return names.no_gamma_path;
    return names.temporary_path;
}

// Only system software, terrain or airport, and read or write configuration change the boxes; any
// other function just checks its radio. For system software, airport and terrain are enabled first
// and adjust_setup_for_model then has the final say, disabling them when no model was remembered.
void select_earlier(Link& link, Page page, LoaderFunction f) {
    g_setup.selected_function = f;
    check_only(page, f);
    if (f == LF_SYSTEM_SOFTWARE) {
        apply_boxes(page, {true, false, false, true, false}, false);
        control_enable(page, LF_OBSTACLE, false);
        control_enable(page, LF_OVERLAY, false);
        for (LoaderFunction r : {LF_SYSTEM_SOFTWARE, LF_AIRPORT, LF_TERRAIN}) control_enable(page, r, true);
        adjust_setup_for_model(page, detect_model(link, DETECT_REMEMBERED));
        g_setup.earlier_parameter_path = earlier_parameter_path_for(f);
        control_set_text(page, ID_PARAMETER_BOX, g_setup.earlier_parameter_path);
    } else if (f == LF_TERRAIN || f == LF_AIRPORT) {
        apply_boxes(page, {false, true, false, true, false}, false);
        control_set_text(page, ID_DATABASE_BOX, f == LF_TERRAIN ? earlier_terrain_data_file() : earlier_airport_file());
        control_enable(page, LF_OBSTACLE, false);
    } else if (f == LF_READ_CONFIG || f == LF_WRITE_CONFIG) {
        apply_boxes(page, {false, false, true, true, true}, false);
        g_setup.earlier_parameter_path = earlier_parameter_path_for(f);
        control_set_text(page, ID_PARAMETER_BOX, g_setup.earlier_parameter_path);
    }
}

void select_function(Link& link, Page page, LoaderFunction f) {
    if (g_setup.current_way)
        select_current(page, f);
    else
        select_earlier(link, page, f);
}

}  // namespace

namespace {
// A refusal is shown and the page stays open for another choice. A job is moved into the caller's
// Job, and the page ends with ID_SETUP_NEXT as its result.
void hand_over(Page page, std::variant<Job, Refusal> prepared) {
    if (const Refusal* refusal = std::get_if<Refusal>(&prepared)) return show_refusal(*refusal);
    *g_setup.job = std::move(std::get<Job>(prepared));
    page_end(page, ID_SETUP_NEXT);
}

void show_version_select(Page page) {
    if (earlier_terrain_on_current_way(g_setup.selected_function)) return choose_earlier_terrain(page);
    const auto kind = catalogue_of_function(g_setup.selected_function);
    if (!kind) return;
    const std::string shown = run_version_select(*kind);
    const LoaderFunction f = g_setup.selected_function;
    // The listed choice counts as typed, so offer_choice keeps showing it after a catalogue
    // refresh.
    if (f == LF_READ_CONFIG) g_setup.typed_parameter_name = shown;
    control_set_text(page, f == LF_READ_CONFIG ? ID_PARAMETER_BOX : box_of(f), shown);
}

void browse_for_folder(Page page) {
    const auto setting = folder_of(g_setup.selected_function);
    if (!setting) return;
    const auto folder = browse_folder(page, "Browse Folders");
    // Cancelling, or picking the folder already set, leaves everything untouched.
    if (!folder || *folder == upload_setting(*setting)) return;
    if (!set_upload_setting(*setting, *folder)) return;
    write_upload_config(g_setup.top_directory);
    // The catalogue's remembered choice belongs to the old folder; it is forgotten so that
    // show_choice offers from the new one.
    if (const auto kind = shown_catalogue(g_setup.selected_function)) catalogue_forget_choice(*kind);
    show_choice(page, g_setup.selected_function);
    control_set_text(page, ID_FOLDER_BOX, upload_setting(*setting));
}

// The files are marked as picked before the dialog opens, so a cancelled dialog still counts. For
// the parameter box the dialog saves when Read Configuration is checked, since that file is the
// read's target, and opens otherwise.
void pick_earlier_file(Page page, int button) {
    FilePicker picker{"Select a data file", {}, {}, false};
    const std::string top = g_setup.top_directory + path_separator;
    if (button == ID_SYSTEM_BROWSE) {
        mark_system_file_picked();
        picker.folder = top + "System Files";
        picker.filters = {{"System Files (*.hex)", "*.hex"}, {"All Files (*.*)", "*.*"}};
    } else if (button == ID_DATABASE_BROWSE) {
        mark_database_file_picked();
        const bool terrain = control_checked(page, LF_TERRAIN);
        // Terrain or airport is decided by the checked radio, not by the selected function.
        picker.folder = top + (terrain ? "Terrain Files" : "Airport Files");
        picker.filters = {{terrain ? "Terrain Files (*_tdata.bin)" : "Airport Files (*.bin)",
                           terrain ? "*_tdata.bin" : "*.bin"},
                          {"All Files (*.*)", "*.*"}};
    } else {
        picker.folder = temp_folder();
        picker.filters = {{"Configuration Files (*.dat)", "*.dat"}};
        picker.save = control_checked(page, LF_READ_CONFIG);
    }
    const auto chosen = pick_file(page, picker);
    if (!chosen) return;
    if (button == ID_SYSTEM_BROWSE) {
        set_earlier_system_file(*chosen);
        control_set_text(page, ID_SYSTEM_BOX, *chosen);
    } else if (button == ID_DATABASE_BROWSE) {
        if (control_checked(page, LF_TERRAIN))
            set_earlier_terrain_data_file(*chosen);
        else
            set_earlier_airport_file(*chosen);
        control_set_text(page, ID_DATABASE_BOX, *chosen);
    } else {
        g_setup.earlier_parameter_path = *chosen;
        control_set_text(page, ID_PARAMETER_BOX, *chosen);
    }
}

// The function is remembered before preparing, even if prepare refuses it. On the current way, a
// Read Configuration box that differs from the offered backup name becomes the typed name. For
// example, with "U12.dat" offered and still shown, nothing counts as typed and
// parameter_file_named stays false.
void next(Page page) {
    g_setup.remembered_function = g_setup.selected_function;
    LoaderFunction f = g_setup.selected_function;
    SetupChoice choice{g_setup.current_way, control_text(page, ID_SYSTEM_BOX), control_text(page, ID_DATABASE_BOX),
                       control_text(page, ID_PARAMETER_BOX), false};
    if (g_setup.current_way) {
        if (f == LF_READ_CONFIG && choice.parameter_file != g_setup.offered_parameter_name)
            g_setup.typed_parameter_name = choice.parameter_file;
        choice.parameter_file_named = !g_setup.typed_parameter_name.empty();
    } else {
        // On the earlier way the checked radio decides; were several checked, the last in radios
        // order would win.
        for (LoaderFunction r : radios)
            if (control_checked(page, r)) f = r;
    }
    hand_over(page, prepare(f, choice));
}

// Cancel (-1) leaves the page open. Otherwise the page ends with 0 whether or not the connection
// or reset succeeded. After a sent reset it first waits up to 2000 ms for the unit to answer.
void reset_unit(Link& link, Page page) {
    const int mode = show_reset_mode_dialog();
    if (mode == -1) return;
    if (connect_unit(link) && unit_send_reset(link, mode)) wait_responsive(link, 2000);
    page_end(page, 0);
}

// The catalogue's boxes are read-only displays with "Select" buttons.
void show_current_way(Page page) {
    for (int box : {ID_SYSTEM_BOX, ID_DATABASE_BOX, ID_PARAMETER_BOX}) control_set_read_only(page, box, true);
    for (int button : {ID_SYSTEM_BROWSE, ID_DATABASE_BROWSE, ID_PARAMETER_BROWSE})
        control_set_text(page, button, "Select");
    control_set_text(page, ID_SYSTEM_BOX, catalogue_display(CAT_SYSTEM_SOFTWARE));
    control_set_text(page, ID_DATABASE_BOX, catalogue_display(CAT_AIRPORT));
    control_set_text(page, ID_PARAMETER_BOX, "");
    enable_current_functions(page);
}

// The unit's port found while the page works without it: the upload settings
// are read and the catalogue built as when the page opens with the port, so
// that the next choice writes back the technician's folders, not empty ones.
void switch_to_current_way(Link& link, Page page) {
    // current_way must be set first, so that select_function takes the catalogue path
    // (select_current) rather than select_earlier.
    g_setup.current_way = true;
    catalogue_setup_entry(g_setup.top_directory);
    show_current_way(page);
    select_function(link, page, g_setup.remembered_function);
}

// Model detection connects to the unit and lets window events run meanwhile;
// the timer is stopped so that no tick starts a detection inside another.
void earlier_tick(Link& link, Page page) {
    if (g_setup.timer_work_running) return;
    g_setup.timer_work_running = true;
    page_kill_timer(page, earlier_timer);
    // Detection may take the port, so current_link_seen is read only after it.
    const bool changed = identify_for_setup(link, page, g_setup.program_title);
    if (link.current_link_seen) {
        switch_to_current_way(link, page);
    } else {
        // The timer is started again only while the port is still unseen; after the switch,
        // nothing restarts it.
        if (changed) select_function(link, page, g_setup.remembered_function);
        page_start_timer(page, earlier_timer, earlier_timer_ms);
    }
    g_setup.timer_work_running = false;
}

void open_page(Link& link, Page page) {
    // identify_for_setup adjusts the page only when the model changed since the last detection.
    // The second call applies the remembered model every time the page opens, even when the model
    // is unchanged.
    identify_for_setup(link, page, g_setup.program_title);
    adjust_setup_for_model(page, detect_model(link, DETECT_REMEMBERED));
    if (g_setup.current_way) {
        show_current_way(page);
    } else {
        page_start_timer(page, earlier_timer, earlier_timer_ms);
        control_set_text(page, ID_SYSTEM_BOX, earlier_system_file());
        control_set_text(page, ID_DATABASE_BOX, earlier_airport_file());
        control_enable(page, ID_FOLDER_BOX, false);
        control_enable(page, ID_FOLDER_BROWSE, false);
    }
    // The HASS and no-gamma radios are hidden on both ways, so only code paths outside these
    // radios reach those functions.
    control_show(page, LF_HASS_CONFIG, false);
    control_show(page, LF_NO_GAMMA_CONFIG, false);
    control_set_text(page, ID_FOOTER, g_setup.legal_text);
    select_function(link, page, g_setup.remembered_function);
}

void on_command(Link& link, Page page, int id) {
    if (g_setup.current_way) enable_current_functions(page);
    // Radio clicks are matched before the other commands, since their ids are loader functions.
    for (LoaderFunction r : radios)
        if (id == r) return select_function(link, page, r);
    switch (id) {
        case ID_SETUP_NEXT: return next(page);
        case ID_RESET_UNIT: return reset_unit(link, page);
        case ID_SETUP_EXIT:
            status_show("Existing program ...\r\n");
            unit_close_port(link);
            return page_end(page, 0);
        // Block test carries no files; only the page's way goes into its choice.
        case LF_BLOCK_TEST: return hand_over(page, prepare(LF_BLOCK_TEST, {.current_way = g_setup.current_way}));
        case ID_FOLDER_BROWSE: return browse_for_folder(page);
        case ID_SYSTEM_BROWSE:
        case ID_DATABASE_BROWSE:
        case ID_PARAMETER_BROWSE:
            return g_setup.current_way ? show_version_select(page) : pick_earlier_file(page, id);
        default: break;
    }
}

// Every event uses the link DoSetup stored, so the handler must only run inside DoSetup's
// page_run.
void setup_handler(Page page, PageEvent event, int id) {
    Link& link = *g_setup.link;
    switch (event) {
        case PageEvent::open: open_page(link, page); break;
        case PageEvent::timer:
            if (id == earlier_timer) earlier_tick(link, page);
            break;
        case PageEvent::command: on_command(link, page, id); break;
        // The earlier timer is stopped before ending, so no tick arrives after the page closes.
        case PageEvent::close:
            page_kill_timer(page, earlier_timer);
            page_end(page, 0);
            break;
        case PageEvent::click:
        case PageEvent::cursor: break;
    }
}
}  // namespace

void setup_page_start(std::string top_directory, std::string legal_text, std::string program_title) {
    g_setup.top_directory = std::move(top_directory);
    g_setup.legal_text = std::move(legal_text);
    g_setup.program_title = std::move(program_title);
    // The model code shares the same top directory through g_model.
    g_model.start_directory = g_setup.top_directory;
}

int DoSetup(Link& link, Job& job) {
    log_write("... DoSetup()");
    g_setup.link = &link;
    unit_close_port(link);
    // The port is closed first, and the way is then decided by whether the current-generation link
    // was seen.
    g_setup.current_way = link.current_link_seen;
    if (g_setup.current_way)
        catalogue_setup_entry(g_setup.top_directory);
    else
        earlier_preselect(g_setup.top_directory);
    g_setup.job = &job;
    // Clears the job pointer on every exit from DoSetup, including unwinding, so nothing later
    // writes through a pointer to the caller's Job.
    struct Leaving {
        ~Leaving() { g_setup.job = nullptr; }
    } leaving;
    return page_run(setup_page_layout(), setup_handler);
}

// Forces the current way, builds the catalogue and identifies the unit, as the page would on
// opening. The remembered function is then offered first and the requested one second, so both
// boxes are filled. For example, remembered LF_AIRPORT and requested LF_SYSTEM_SOFTWARE set
// database_file, then system_file. selected_function ends as the requested function.
SetupChoice setup_choice_without_page(Link& link, LoaderFunction function) {
    unit_close_port(link);
    g_setup.current_way = true;
    catalogue_setup_entry(g_setup.top_directory);
    identify_unit(link);
    SetupChoice choice{.current_way = true};
    for (LoaderFunction f : {g_setup.remembered_function, function}) {
        g_setup.selected_function = f;
        write_upload_config(g_setup.top_directory);
        if (const auto text = offer_choice(f)) box_text(choice, box_of(f)) = *text;
    }
    return choice;
}

// Terrain from an earlier-generation unit lists bare file names; other functions list their
// catalogue's versions.
std::optional<std::vector<std::string>> setup_select_items(LoaderFunction function) {
    if (earlier_terrain_on_current_way(function)) return file_names(earlier_terrain_files());
    const auto kind = catalogue_of_function(function);
    if (!kind) return std::nullopt;
    return version_select_items(*kind);
}

// `line` must index the list setup_select_items returned, and the function must have a catalogue
// or be earlier terrain. Neither condition is checked here.
void setup_select_item(LoaderFunction function, int line, SetupChoice& choice) {
    if (earlier_terrain_on_current_way(function)) {
        const std::vector<std::string> files = earlier_terrain_files();
        set_earlier_terrain_data_file(files[std::size_t(line)]);
        choice.database_file = files[std::size_t(line)];
        return;
    }
    box_text(choice, box_of(function)) = version_select_finish(*catalogue_of_function(function), line);
}

// Everything else returns to its defaults, including the remembered function, the typed name and
// the way. The model detection is also reset, so the next detection counts as a change.
void setup_page_reset() {
    SetupState fresh;
    fresh.top_directory = std::move(g_setup.top_directory);
    fresh.legal_text = std::move(g_setup.legal_text);
    fresh.program_title = std::move(g_setup.program_title);
    g_setup = std::move(fresh);
    setup_model_reset();
}
