#pragma once
// The transfer page: opens the link, then on its first tick runs the one
// job on the unit at hand, with the page as its technician.
#include <cstdint>

#include "catalogue/job.h"
#include "link/link.h"
#include "platform/pages.h"

// The page runs its job this long after it opens.
inline constexpr uint32_t transfer_first_tick_ms = 1000;

// The page until it ends, running the job.
int DoTransfer(Link& link, Job& job);
