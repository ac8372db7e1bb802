#pragma once
// The waiting page: finds the unit, wakes it, reads its tables and checks the
// chosen database against it, then moves on by itself.
#include <string>

#include "catalogue/job.h"
#include "link/link.h"

// The page until it ends; the unit whose tables it read may name the job's
// parameter file again.
int DoWaiting(Link& link, Job& job);
// After connect_unit gave up on a unit that never answered: which port, and
// after how many attempts. Empty when it did not give up for that reason.
std::string unit_silent_text(const Link& link);
