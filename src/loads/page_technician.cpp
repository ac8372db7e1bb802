/*
 * Implements Technician on the transfer page. Status text is routed to the status box functions,
 * the title, bars and transfer line go to the page's controls, and questions go to message boxes.
 * The erase offer goes to the erase dialog, and the procedure's end becomes the page's end.
 */
#include "loads/page_technician.h"

#include "loads/erase_dialog.h"
#include "output/status_shown.h"
#include "output/transfer_display.h"

void PageTechnician::status(std::string_view text) { status_show(text); }

void PageTechnician::failure_detail(std::string_view line) { status_show_failure_detail(line); }

void PageTechnician::operation_title(std::string_view title) { control_set_text(page_, ID_OPERATION_TITLE, title); }

void PageTechnician::progress(int per_mille, std::string_view transfer_line) {
    progress_set_position(page_, ID_PROGRESS, per_mille);
    // The transfer line is written after the bar moves, and the yield then lets the page repaint
    // during long transfers.
    control_set_text(page_, ID_TRANSFER_LINE, transfer_line);
    yield_to_window();
}

void PageTechnician::show_transfer_line() { control_show(page_, ID_TRANSFER_LINE, true); }

void PageTechnician::bar(int per_mille) {
    // The bar is enabled and shown before it is positioned, so a hidden bar appears already at its
    // value.
    control_enable(page_, ID_PROGRESS, true);
    control_show(page_, ID_PROGRESS, true);
    progress_set_position(page_, ID_PROGRESS, per_mille);
}

void PageTechnician::pump() { yield_to_window(); }

// The flag keeps the hourglass through the page's cursor requests; it shows at once.
void PageTechnician::wait_cursor(bool waiting) {
    wait_cursor_ = waiting;
    // Turning the flag off does not change the cursor here; only the page's later cursor requests
    // see it.
    if (waiting) set_cursor(Cursor::wait);
}

void PageTechnician::flash_bar_shown(bool shown) {
    control_show(page_, ID_SECOND_PROGRESS, shown);
    control_enable(page_, ID_SECOND_PROGRESS, shown);
}

void PageTechnician::flash_bar(int per_cent) { progress_set_position(page_, ID_SECOND_PROGRESS, per_cent); }

void PageTechnician::back_allowed(bool allowed) { control_enable(page_, ID_BACK, allowed); }

int PageTechnician::ask(std::string_view text, std::string_view caption, BoxButtons buttons, BoxIcon icon) {
    return message_box(text, caption, buttons, icon);
}

// Passes back the dialog's answer unchanged: a reset mode when the database is to be erased, -1
// when it is not.
int PageTechnician::offer_erase(DatabaseKind kind) { return offer_erase_dialog(kind); }

void PageTechnician::end(PageResult result) { page_end(page_, result); }
