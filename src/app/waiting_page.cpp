/*
 * Runs the waiting page: a one-shot timer set at opening starts look_for_unit, whose outcome is
 * posted back to the page as a command. The command branch then judges the unit through
 * validate_unit, or ends the page with back or quit. The handler reaches the link and job through
 * two file globals that DoWaiting sets before page_run. It dereferences the link on every event,
 * so it must not run outside DoWaiting. Every way out closes the port, and quitting also sets the
 * link's abort flag.
 */
#include "app/waiting_page.h"

#include <cstdio>
#include <string>

#include "app/page_layouts.h"
#include "app/page_loop.h"
#include "app/waiting_validation.h"
#include "link/commands.h"
#include "link/connection.h"
#include "link/discovery.h"
#include "link/responsive_wait.h"
#include "link/serial.h"
#include "output/log.h"
#include "platform/clock.h"
#include "platform/pages.h"
#include "platform/window.h"
#include "setup/job_preparation.h"
#include "unit/identity.h"

namespace {
constexpr int first_tick_timer = 1;
// Each failed search asks the technician, so up to ten Retry boxes can appear before the search
// loop stops.
constexpr int max_searches = 10;
constexpr int table_attempts = 3;
// The run's link, handed to the page for as long as it runs.
Link* g_waiting_link = nullptr;

// The job the page waits to run, while it runs.
Job* g_job = nullptr;

// False when the technician gives up: the link's work stops.
bool ask_retry(Link& link, const char* text) {
    log_write(text);
    if (message_box(text, "Error", BoxButtons::retry_cancel, BoxIcon::error) == BOX_RETRY) return true;
    // Only Cancel reaches here; the flag stays set until the page's next opening clears it.
    link.abort_requested = true;
    return false;
}

void first_tick(Link& link, Page page) {
    // Killed before the look so that it runs only once per opening.
    page_kill_timer(page, first_tick_timer);
    // Outcomes are posted, not acted on here, so the command branch does all the ending: found
    // leads to judge_unit_found, go_back to closing the port and RESULT_BACK.
    switch (look_for_unit(link, *g_job)) {
        case UnitLook::found: page_post_command(page, CMD_OK); break;
        case UnitLook::go_back: page_post_command(page, ID_BACK); break;
        case UnitLook::silent:
            // The page stays open with nothing running: its text says why.
            control_set_text(page, ID_WAITING_TEXT, "  " + unit_silent_text(link));
            break;
        // The page stays open, and only the technician's buttons end it.
        case UnitLook::stuck: break;
    }
}

void waiting_handler(Page page, PageEvent event, int id) {
    Link& link = *g_waiting_link;
    switch (event) {
        case PageEvent::open: {
            const LoaderFunction f = g_job->function;
            // For airport and terrain loads Next and the force text are disabled, so the page
            // moves forward only through a posted CMD_OK.
            if (f == LF_AIRPORT || f == LF_TERRAIN || f == LF_TERRAIN_DATA) {
                control_enable(page, ID_NEXT, false);
                control_enable(page, ID_FORCE_TEXT, false);
            }
            // Cleared on each opening, since a Cancel or quit in an earlier run left it set.
            link.abort_requested = false;
            // Deferring the look to a timer lets the open event return before look_for_unit's
            // boxes and link calls begin.
            page_start_timer(page, first_tick_timer, waiting_first_look_ms);
            break;
        }
        case PageEvent::timer:
            if (id == first_tick_timer) first_tick(link, page);
            break;
        case PageEvent::command:
            // Next and the posted OK share one path: the port is closed, the unit validated, and
            // the page ends with validate_unit's result.
            if (id == CMD_OK || id == ID_NEXT) {
                page_end(page, judge_unit_found(link, *g_job));
            } else if (id == ID_BACK) {
                unit_close_port(link);
                page_end(page, RESULT_BACK);
            } else if (id == ID_EXIT) {
                unit_close_port(link);
                link.abort_requested = true;
                page_end(page, RESULT_QUIT);
            }
            break;
        // Closing the window is handled like Exit.
        case PageEvent::close:
            unit_close_port(link);
            link.abort_requested = true;
            page_end(page, RESULT_QUIT);
            break;
        case PageEvent::click:
        case PageEvent::cursor: break;
    }
}
}  // namespace

// Empty when connect_unit left no unanswered count; a port name X with 4 attempts gives "The unit
// on X did not answer after 4 attempts."
std::string unit_silent_text(const Link& link) {
    const int attempts = connect_unanswered_attempts(link);
    if (attempts == 0) return "";
    return "The unit on " + link.port_name + " did not answer after " + std::to_string(attempts) + " attempts.";
}

UnitLook look_for_unit(Link& link, Job& job) {
    int search_attempts = 0;
    bool found = false;
    // Ends at the first find or after max_searches passes, and Cancel on any miss returns go_back
    // at once. A port that is found is closed here and reopened below.
    while (!found && search_attempts < max_searches) {
        log_write("looking for USB...");
        found = locate_unit_port(link);
        if (found) {
            log_write("...USB Serial Gadget found");
            unit_close_port(link);
        } else {
            log_write("USB not found...");
            if (!ask_retry(link, "Could not find USB device\nPlease check connections")) return UnitLook::go_back;
        }
        ++search_attempts;
    }
    // Reached with found false only after all ten misses were answered Retry; then, as when
    // opening fails, Cancel goes back and Retry carries on to connect_unit.
    if ((!found || !unit_open_port(link)) && !ask_retry(link, "Could not open USB port\nPlease check connections"))
        return UnitLook::go_back;
    // A failed connect with no unanswered count leaves the page stuck; one with a count is logged
    // and then shown on the page by first_tick.
    if (!connect_unit(link)) {
        if (unit_silent_text(link).empty()) return UnitLook::stuck;
        log_write(unit_silent_text(link));
        return UnitLook::silent;
    }
    // The unit must answer here before its tables are asked for; no answer leaves the page stuck.
    if (!wait_responsive(link, 150)) return UnitLook::stuck;
    bool tables = false;
    // Up to table_attempts (3) queries, stopping at the first success.
    for (int attempt = 0; attempt < table_attempts && !tables; ++attempt)
        tables = query_unit_tables(link, job.unit.tables);
    if (!tables) {
        const char* text = "Could not get configuration information from unit";
        message_box(text, "Loader Error", BoxButtons::ok, BoxIcon::error);
        log_write(text);
        unit_close_port(link);
        // The unit is woken for the technician's next try; whether it answers
        // changes nothing here.
        static_cast<void>(connect_unit(link));
        return UnitLook::stuck;
    }
    // The hardware identifier is read only once the tables are in, and the port is closed before
    // setup_adopt_unit decides whether the job takes this unit.
    read_hardware_id(job.unit);
    unit_close_port(link);
    return setup_adopt_unit(job) ? UnitLook::found : UnitLook::go_back;
}

int judge_unit_found(Link& link, Job& job) {
    unit_close_port(link);
    const int result = validate_unit(link, job);
    // Only a result other than RESULT_NEXT touches the flag: QUIT or SETUP set it, and any other,
    // such as RESULT_BACK, clears it.
    if (result != RESULT_NEXT) link.abort_requested = result == RESULT_QUIT || result == RESULT_SETUP;
    return result;
}

void forget_unit_read(Job& job) {
    // With the table invalid, log_serial leaves the unit number at this 0 until fresh tables are
    // read.
    job.unit.tables.p_table.valid = false;
    job.unit.unit_number = 0;
}

std::string waiting_page_text() {
    // Returns the layout's text for the waiting text control, or empty when the layout has none.
    for (const ControlDecl& c : app_page_layout(WAITING_PAGE)->controls)
        if (c.id == ID_WAITING_TEXT) return c.text;
    return {};
}

int DoWaiting(Link& link, Job& job) {
    log_write("... DoWaiting()");
    // Both globals must be set before page_run, since the open event already reads the job.
    g_waiting_link = &link;
    forget_unit_read(job);
    g_job = &job;
    // Clears g_job however page_run returns; the link pointer keeps its value.
    struct Leaving {
        ~Leaving() { g_job = nullptr; }
    } leaving;
    return page_run(*app_page_layout(WAITING_PAGE), waiting_handler);
}
