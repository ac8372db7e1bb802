/*
 * Reads the attached unit's model at start and picks the splash layout from that text. For a
 * served model it also connects, sends STOPF and closes the port before the splash shows. The
 * handler ends the page with splash_went_on after its timer, a click, OK or Cancel. Closing the
 * window ends it with splash_closed, which DoSplash reports as quit.
 */
#include "app/splash.h"

#include "app/page_layouts.h"
#include "app/waiting_page.h"
#include "link/commands.h"
#include "link/connection.h"
#include "link/responsive_wait.h"
#include "link/serial.h"
#include "output/log.h"
#include "platform/clock.h"
#include "platform/pages.h"
#include "platform/process.h"
#include "unit/model.h"

namespace {
constexpr int splash_timer = 1;
constexpr int splash_went_on = 0;
constexpr int splash_closed = 1;

// Characters 2 and 3 must be "52"; text shorter than 4 characters is never in the family.
bool is_family(std::string_view model) { return model.size() >= 4 && model.substr(2, 2) == "52"; }

void splash_handler(Page page, PageEvent event, int id) {
    switch (event) {
        case PageEvent::open:
            page_show(page, false);
            page_set_title(page, program_title());
            control_set_text(page, ID_DESCRIPTION, version_text(VersionItem::file_description));
            control_set_text(page, ID_LEGAL, legal_text());
            page_show(page, true);
            // The timer ends the page after splash_shown_ms unless a key, a click or a close comes
            // first; each way out kills the timer before ending.
            page_start_timer(page, splash_timer, splash_shown_ms);
            break;
        case PageEvent::command:
            if (id != CMD_OK && id != CMD_CANCEL) break;
            page_kill_timer(page, splash_timer);
            page_end(page, splash_went_on);
            break;
        case PageEvent::timer:
        case PageEvent::click:
            page_kill_timer(page, splash_timer);
            page_end(page, splash_went_on);
            break;
        case PageEvent::close:
            page_kill_timer(page, splash_timer);
            page_end(page, splash_closed);
            break;
        case PageEvent::cursor: break;
    }
}
}  // namespace

int splash_template_for(std::string_view model) {
    if (model.empty()) return SPLASH_NO_UNIT;
    // Example: "RK5200H" passes (length 7, "52" at 2, 'H' at 6), and its '0' at position 4 picks
    // SPLASH_RK5200H; a '5' there picks SPLASH_FAMILY, anything else SPLASH_OTHER_UNIT.
    if (!is_family(model) || model.size() < 7 || model[6] != 'H') return SPLASH_OTHER_UNIT;
    if (model[4] == '5') return SPLASH_FAMILY;
    if (model[4] == '0') return SPLASH_RK5200H;
    return SPLASH_OTHER_UNIT;
}

bool is_served_model(std::string_view model) {
    const int chosen = splash_template_for(model);
    return chosen == SPLASH_FAMILY || chosen == SPLASH_RK5200H;
}

std::string program_title() {
    return version_text(VersionItem::product_name) + ", Version " + version_text(VersionItem::product_version);
}

std::string legal_text() { return version_text(VersionItem::legal_copyright); }

namespace {
// The model read at start, and a served unit's flight functions stopped.
std::string model_at_start(Link& link) {
    const std::string model = detect_model(link, DETECT_FRESH);
    // A unit that never answered is named in the log; the splash shows no unit.
    if (model.empty() && !unit_silent_text(link).empty()) log_write(unit_silent_text(link));
    // Only a served model is connected; the port is closed again whether or not STOPF went out.
    if (is_served_model(model) && connect_unit(link)) {
        if (unit_send_command(link, "STOPF\r")) wait_responsive(link, 300);
        unit_close_port(link);
    }
    return model;
}
}  // namespace

bool greet_unit_at_start(Link& link) { return is_served_model(model_at_start(link)); }

SplashOutcome DoSplash(Link& link) {
    log_write("... DoSplash()");
    const std::string model = model_at_start(link);
    const int result = page_run(*app_page_layout(splash_template_for(model)), splash_handler);
    // quit is true only when the window was closed.
    return {is_served_model(model), result == splash_closed};
}
