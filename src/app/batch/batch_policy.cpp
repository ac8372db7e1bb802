#include "app/batch/batch_policy.h"

#include <string>

#include "app/batch/batch_outcome.h"
#include "app/batch/batch_output.h"
#include "loads/erase_dialog.h"
#include "output/log.h"
#include "platform/batch/batch_window.h"
#include "setup/setup_layout.h"

namespace {
struct Policy {
    BatchOptions options;
};
Policy g_policy;

// The words of a dialog of the reset mode buttons as it shows them: its
// factory mode is hidden.
std::string reset_dialog_words(const PageLayout& dialog) {
    std::string shown = dialog.caption;
    for (const ControlDecl& c : dialog.controls)
        if (c.kind == ControlKind::static_text && !(c.flags & CF_HIDDEN) && c.id != ID_FACTORY_MODE_TEXT &&
            c.text[0] != '\0')
            shown.append("\n").append(c.text);
    return shown;
}

// A mode the options give answers a reset mode question, unless the run has
// already failed or was asked to end; without one the dialog's words are
// printed and the run fails saying which option answers it (-1).
int answer_reset_question(int mode, const PageLayout& dialog, const std::string& reason) {
    if (mode >= 0 && !batch_outcome().failed && end_request() == 0) return mode;
    batch_waits_in_vain(reset_dialog_words(dialog), reason);
    return -1;
}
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

int batch_reset_choice() {
    return answer_reset_question(g_policy.options.reset, reset_mode_layout(),
                                 "The unit's restart mode was not chosen: the load needs --reset flt or mnx.");
}

int batch_erase_choice(DatabaseKind kind) {
    return answer_reset_question(g_policy.options.erase_if_full, erase_dialog_layout(kind),
                                 "HTAWS file system is out of space: --erase-if-full flt or mnx erases the database "
                                 "and resets the unit.");
}

// A question the run cannot answer ends it, unless the function's procedure
// has run and only waits to be left, or the program was asked to end. What
// it shows is printed as a box would be.
void batch_waits_in_vain(const std::string& shown, const std::string& reason) {
    if (batch_outcome().completed || batch_outcome().failed || end_request() != 0) return;
    batch_output_line(shown);
    batch_outcome_fail(reason);
}

void batch_policy_start(const BatchOptions& options) {
    g_policy = Policy{options};
    batch_set_box_answers(batch_answer);
}

void batch_policy_stop() { batch_set_box_answers(nullptr); }
