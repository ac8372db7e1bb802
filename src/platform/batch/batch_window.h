#pragma once
// The window system of a run from the command line: a window without pages.
// Nobody is at the keyboard: the answer to a box comes from the box answers
// the program installs, and opening a page is a fault of the program (the
// seam ends it saying so). It picks no files and shows nothing after the run.
#include <string_view>

#include "platform/window.h"
#include "platform/window_system.h"

// What answers a box in place of the technician.
using BoxAnswers = int (*)(std::string_view text, std::string_view caption, BoxButtons buttons, BoxIcon icon);

// The answers from now on (nullptr: none; a box then ends the program, as a
// seam without a backend does).
void batch_set_box_answers(BoxAnswers answers);

// The batch window system over the system's own requests to end the program:
// `take_end_requests` starts taking them (and hands `stop_between_pages` to
// page_model_stop_between_pages), `end_request` tells the one taken.
WindowSystem batch_window_system(void (*take_end_requests)(void (*stop_between_pages)()), int (*end_request)());

// The batch window system where it is the whole window system
// (batch_seam.cpp, for tests): a request to end the program is the one given
// here, as a signal would give it.
const WindowSystem& batch_test_window_system();
void batch_request_end(int signal);
