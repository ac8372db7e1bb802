/*
 * Shows the reset-mode page and maps the button pressed to 0, 1 or 2. The factory choice is hidden
 * and disabled when the page opens. Cancel and the close box both end the page with
 * ID_RESET_CANCEL.
 */
#include "setup/reset_mode_dialog.h"

#include "platform/pages.h"
#include "setup/setup_layout.h"

int choose_reset_mode(const PageLayout& dialog_layout) {
    const int pressed = page_run(dialog_layout, [](Page dialog, PageEvent event, int id) {
        if (event == PageEvent::open) {
            control_show(dialog, ID_FACTORY_MODE, false);
            control_enable(dialog, ID_FACTORY_MODE, false);
            control_show(dialog, ID_FACTORY_MODE_TEXT, false);
        } else if (event == PageEvent::command) {
            if (id == ID_FLIGHT_MODE || id == ID_MAINTENANCE_MODE || id == ID_FACTORY_MODE || id == ID_RESET_CANCEL)
                page_end(dialog, id);
        } else if (event == PageEvent::close) {
            page_end(dialog, ID_RESET_CANCEL);
        }
    });
    // Any other end value, ID_RESET_CANCEL included, gives -1, which callers take as a cancelled
    // load.
    switch (pressed) {
        case ID_FLIGHT_MODE: return 0;
        case ID_MAINTENANCE_MODE: return 1;
        case ID_FACTORY_MODE: return 2;
        default: return -1;
    }
}

int show_reset_mode_dialog() { return choose_reset_mode(reset_mode_layout()); }
