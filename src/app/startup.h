#pragma once
// The program from start to exit: single instance, log, splash, wizard, and
// the farewell to a served unit.
#include <ctime>
#include <string>
#include <string_view>

#include "app/page_loop.h"
#include "app/splash.h"

// The whole program around its pages (the wizard's page loop, or a run from
// the command line); returns the exit status (1 when another copy runs or the
// technician stopped a running load, 128 and the signal's number when a
// signal asked it to end).
// Where a run keeps its log and whether it takes the single-instance lock: a
// unit's run within `run --all-units` leaves the lock to the program that
// started it and logs to a section of its own, which that program adds to
// the log when every unit is done.
struct RunPlace {
    bool single_instance = true;
    std::string log_path;  // empty: log_file_path()
};
// What runs between the program's start and its farewell: the unit attached
// at start greeted (the splash), then the pages; a run from the command line
// has stages without pages in their place.
struct RunStages {
    SplashOutcome (*splash)(Link& link) = DoSplash;
    void (*pages)(Link& link) = run_page_loop;
};
int run_uploader(Link& link, const RunStages& stages = {}, const RunPlace& place = {});
// The wizard between an open log and its closing: header, splash, pages,
// and the exit sequence with the link.
void run_wizard(std::time_t started, Link& link, const RunStages& stages = {});
// What a request to end the program does while no page runs (the splash's
// look for the unit, between pages): the run's link work stops.
void stop_link_work();
// After run_wizard: why the unit stopped at start could not be started again
// (its flight functions may still be stopped); empty when it was, or when it
// needed nothing.
std::string_view farewell_warning();
// That text for the unit on `port`, and the caption of its box.
std::string unit_not_restarted_text(const std::string& port);
inline constexpr const char* unit_not_restarted_caption = "Unit Not Restarted";
// The status line of the farewell while it tries to reach the unit.
inline constexpr std::string_view restarting_unit_line = "Restarting the unit's flight functions...";
// The header that begins every run's part of the log.
void write_log_header(std::time_t started);
// The standard 24-character local date text, as "Wed Jun 30 21:49:08 1993".
std::string date_text(std::time_t t);
