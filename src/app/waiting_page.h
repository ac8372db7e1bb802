#pragma once
// The waiting page: finds the unit, wakes it, reads its tables and checks the
// chosen database against it, then moves on by itself.
#include <cstdint>
#include <string>

#include "catalogue/job.h"
#include "link/link.h"

// The page reads the unit this long after it opens.
inline constexpr uint32_t waiting_first_look_ms = 1000;

// The page until it ends; the unit whose tables it read may name the job's
// parameter file again.
int DoWaiting(Link& link, Job& job);

// The unit read by an earlier look is forgotten as the page opens.
void forget_unit_read(Job& job);
// What the waiting page's look for the unit ended with.
enum class UnitLook {
    found,     // woken, its tables read, and the job takes it: on to the check
    go_back,   // the technician gave up the search, or the job does not take it
    silent,    // the unit never answered: unit_silent_text says so
    stuck,     // it could not be read, or the look was stopped; the page waits
};
// Finds the unit, wakes it and reads its tables and hardware identifier into
// the job, asking the technician in boxes whether to look again; the job
// takes the unit's own parameter file. The port is left closed.
UnitLook look_for_unit(Link& link, Job& job);
// Judges the unit found against the job's function (its page result); the
// link's work stops unless the run goes on or back.
int judge_unit_found(Link& link, Job& job);
// What the page says while it waits, before the look ended.
std::string waiting_page_text();
// After connect_unit gave up on a unit that never answered: which port, and
// after how many attempts. Empty when it did not give up for that reason.
std::string unit_silent_text(const Link& link);
