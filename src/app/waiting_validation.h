#pragma once
// The waiting page's last step: is the chosen database one the unit's
// software can read? The answer is the page's result.
#include "catalogue/job.h"
#include "link/link.h"

// The unit number the job's unit reports is kept in it.
int validate_unit(Link& link, Job& job);
