/*
 * Stands in for the technician on the transfer page when there is no page: status and failure
 * lines go to the shared status output, and progress and bar redraw the progress line from the
 * stored per-mille and transfer line. Questions and the erase offer are answered by the batch
 * policy. The first end a procedure sets is kept, and chosen_end, called after the procedure,
 * returns it or prints what the page would still show and quits.
 */
#include "app/batch/batch_technician.h"

#include "app/batch/batch_output.h"
#include "app/batch/batch_policy.h"
#include "output/status_shown.h"

namespace {
constexpr const char* transfer_page_title = "Transfer File";
}  // namespace

void BatchTechnician::status(std::string_view text) { status_show(text); }

void BatchTechnician::failure_detail(std::string_view line) { status_show_failure_detail(line); }

// The bar moves before the transfer line gets its numbers, as on the page.
void BatchTechnician::progress(int per_mille, std::string_view transfer_line) {
    per_mille_ = per_mille;
    batch_output_progress(per_mille_, transfer_line_);
    transfer_line_ = transfer_line;
    batch_output_progress(per_mille_, transfer_line_);
    yield_to_window();
}

void BatchTechnician::bar(int per_mille) {
    per_mille_ = per_mille;
    batch_output_progress(per_mille_, transfer_line_);
}

void BatchTechnician::pump() { yield_to_window(); }

int BatchTechnician::ask(std::string_view text, std::string_view caption, BoxButtons buttons, BoxIcon icon) {
    return batch_answer(text, caption, buttons, icon);
}

int BatchTechnician::offer_erase(DatabaseKind kind) {
    return batch_erase_choice(kind);
}

void BatchTechnician::end(PageResult result) {
    // Only the first end counts: end(RESULT_BACK) followed by end(RESULT_QUIT) leaves RESULT_BACK
    // as the chosen end.
    if (!ended_) ended_ = result;
}

void BatchTechnician::start() { batch_output_progress(0, transfer_line_); }

PageResult BatchTechnician::chosen_end(bool cancelled) const {
    if (ended_) return *ended_;
    if (cancelled) return RESULT_QUIT;
    // The transfer line counts only once show_transfer_line was called; when it is empty the
    // operation title stands in, and when both are empty the caption is the bare page title.
    std::string shown = transfer_line_shown_ ? transfer_line_ : std::string();
    if (shown.empty()) shown = title_;
    std::string text = transfer_page_title;
    if (transfer_line_shown_ && !transfer_line_.empty()) text.append("\n").append(transfer_line_);
    if (!title_.empty()) text.append("\n").append(title_);
    batch_waits_in_vain(text, shown.empty() ? std::string(transfer_page_title)
                                            : std::string(transfer_page_title).append(": ").append(shown));
    return RESULT_QUIT;
}
