#pragma once
// A run from the command line without a page: the wizard's splash, waiting
// and transfer stages, each doing what its page does, with the same waits,
// lines and results; what the technician would answer comes from the options,
// and Ctrl-C stops each stage as the page's close box does.
#include "app/splash.h"
#include "catalogue/job.h"
#include "link/link.h"

// The unit attached at start greeted, and the splash's time.
SplashOutcome batch_splash(Link& link);
// The unit found, woken, read and judged for the job (a PageResult).
int batch_waiting(Link& link, Job& job);
// The job's procedure run with the command line's technician (a PageResult).
int batch_transfer(Link& link, Job& job);
