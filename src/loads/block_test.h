#pragma once
// The block test: the unit's test mode and a fixed file streamed through it.
#include "link/link.h"
#include "catalogue/job.h"
#include "output/technician.h"

// 1 after the test, an abort or a missing test file; 0 when the unit refused
// the test mode.
int load_block_test(Job& job, Link& link, Technician& technician);
