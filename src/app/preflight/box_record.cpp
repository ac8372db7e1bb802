/*
 * Records box texts while installed as the batch box answerer, answering each box with OK, No or
 * Cancel by its buttons; take_recorded_boxes hands over the texts and empties the list.
 */
#include "app/preflight/box_record.h"

#include <string_view>
#include <utility>

#include "platform/batch/batch_window.h"

namespace {
std::vector<std::string> g_boxes;

int record_box(std::string_view text, std::string_view, BoxButtons buttons, BoxIcon) {
    g_boxes.emplace_back(text);
    return buttons == BoxButtons::ok ? BOX_OK : buttons == BoxButtons::yes_no ? BOX_NO : BOX_CANCEL;
}
}  // namespace

void start_recording_boxes() {
    g_boxes.clear();
    batch_set_box_answers(record_box);
}

void stop_recording_boxes() {
    batch_set_box_answers(nullptr);
    g_boxes.clear();
}

std::vector<std::string> take_recorded_boxes() { return std::exchange(g_boxes, {}); }
