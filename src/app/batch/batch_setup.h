#pragma once
// What the setup page's Next decides, for a run from the command line: the
// function of the options and the file --file names, prepared as Next
// prepares them, without the page.
#include "app/batch/batch_options.h"
#include "catalogue/job.h"
#include "link/link.h"

// True with the job prepared; false when the run ends here (no unit found,
// --file naming no single candidate, the preparation refused), the outcome
// failed saying why.
bool batch_prepare(const BatchOptions& options, Link& link, Job& job);
