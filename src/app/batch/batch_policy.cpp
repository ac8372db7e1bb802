#include "app/batch/batch_policy.h"

#include <string>

#include "app/batch/batch_outcome.h"
#include "app/batch/batch_output.h"
#include "loads/erase_dialog.h"
#include "output/log.h"
#include "platform/batch/batch_pages.h"
#include "setup/setup_layout.h"

namespace {
struct Policy {
    BatchOptions options;
};
Policy g_policy;

// What the page says, for a run that ends on it.
std::string page_text(Page page) {
    std::string text = page->title;
    for (const PageControl& c : page->controls)
        if (c.visible && c.decl.kind == ControlKind::static_text && !c.text.empty()) text += "\n" + c.text;
    return text;
}

// The reset dialog takes a mode; without one ("none", or no option) the
// dialog stays unanswered and the run ends with its text, as Cancel would end
// the load.
BatchStep press_mode(Page page, int mode) {
    if (mode < 0) return BatchStep::stuck;
    page_deliver(page, PageEvent::command, mode == 0 ? ID_FLIGHT_MODE : ID_MAINTENANCE_MODE);
    return BatchStep::acted;
}

// After a failure nothing more is done for the technician: the pages that
// wait for an action are closed and the run ends.
BatchStep act(Page page) {
    if (batch_outcome().failed) return BatchStep::stuck;
    switch (page->layout->template_id) {
        case RESET_MODE_DIALOG: return press_mode(page, g_policy.options.reset);
        default: return BatchStep::nothing;
    }
}

// What ends a run at a page that waits for the technician: for the dialog an
// option answers, that the option was not given; for any other page, what
// the page says first. A line that told more of it (the unit's reply) follows.
std::string stuck_reason(Page page) {
    if (page->layout->template_id == RESET_MODE_DIALOG)
        return "The unit's restart mode was not chosen: the load needs --reset flt or mnx.";
    for (const PageControl& c : page->controls)
        if (c.visible && c.decl.kind == ControlKind::static_text && !c.text.empty()) return page->title + ": " + c.text;
    return page->title;
}

void stuck(Page page) { batch_waits_in_vain(page_text(page), stuck_reason(page)); }
}  // namespace

int batch_answer(std::string_view text, std::string_view caption, BoxButtons buttons, BoxIcon) {
    std::string line(1, '[');
    line.append(caption).append("] ").append(text);
    batch_output_line(line);
    if (caption == "FACTORY SETTING OVERWRITE" && g_policy.options.allow_factory_settings) return BOX_YES;
    // The run goes on without its log, as the wizard does.
    if (caption == "IO Error ..." && is_log_warning(text)) return BOX_OK;
    batch_outcome_fail(text);
    switch (buttons) {
        case BoxButtons::ok: return BOX_OK;
        case BoxButtons::yes_no: return BOX_NO;
        case BoxButtons::abort_retry_ignore: return BOX_ABORT;
        case BoxButtons::ok_cancel:
        case BoxButtons::yes_no_cancel:
        case BoxButtons::retry_cancel: return BOX_CANCEL;
    }
    return BOX_CANCEL;
}

int batch_erase_choice(DatabaseKind kind) {
    const int mode = g_policy.options.erase_if_full;
    if (mode >= 0 && !batch_outcome().failed && end_request() == 0) return mode;
    // The dialog's words as it shows them: its factory mode is hidden.
    const PageLayout& dialog = erase_dialog_layout(kind);
    std::string shown = dialog.caption;
    for (const ControlDecl& c : dialog.controls)
        if (c.kind == ControlKind::static_text && !(c.flags & CF_HIDDEN) && c.id != ID_FACTORY_MODE_TEXT &&
            c.text[0] != '\0')
            shown.append("\n").append(c.text);
    batch_waits_in_vain(shown, "HTAWS file system is out of space: --erase-if-full flt or mnx erases the database "
                               "and resets the unit.");
    return -1;
}

// A page that waits for the technician ends the run, unless the function's
// procedure has run and the page only waits to be left, or the program was
// asked to end (which closes every page). What it shows is printed as a box
// would be.
void batch_waits_in_vain(const std::string& shown, const std::string& reason) {
    if (batch_outcome().completed || batch_outcome().failed || end_request() != 0) return;
    batch_output_line(shown);
    batch_outcome_fail(reason);
}

namespace {
void no_progress_on_pages(Page) {}
const BatchPolicy policy{act, stuck, no_progress_on_pages, batch_answer};
}  // namespace

void batch_policy_start(const BatchOptions& options) {
    g_policy = Policy{options};
    batch_set_policy(&policy);
}

void batch_policy_stop() { batch_set_policy(nullptr); }
