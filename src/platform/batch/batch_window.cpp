/*
 * Builds the batch window system. A box is answered by the function installed with
 * batch_set_box_answers, held in one file-wide pointer; with none installed the program writes a
 * note to standard error and aborts. Text meant for after the pages is dropped.
 */
#include "platform/batch/batch_window.h"

#include <cstdio>
#include <cstdlib>

#include "platform/page_model.h"

namespace {
BoxAnswers g_answers = nullptr;

int answer_box(std::string_view text, std::string_view caption, BoxButtons buttons, BoxIcon icon) {
    if (!g_answers) {
        std::fputs("batch window: no answers set for a box\n", stderr);
        std::fflush(stderr);
        std::abort();
    }
    return g_answers(text, caption, buttons, icon);
}

// With no page open, a request to end the program stops the run's work.
void batch_yield() { page_model_yield(end_request() != 0); }

void nothing_after_pages(std::string_view) {}
}  // namespace

void batch_set_box_answers(BoxAnswers answers) { g_answers = answers; }

// The two end-request hooks are passed through as given; the members not named here, such as the
// pages and the file pickers, keep their defaults.
WindowSystem batch_window_system(void (*take_end_requests)(void (*)()), int (*end_request)()) {
    return {
        .message_box = answer_box,
        .yield_to_window = batch_yield,
        .take_end_requests = take_end_requests,
        .end_request = end_request,
        .show_after_pages = nothing_after_pages,
    };
}
