#pragma once
// The run of a job on the unit at hand, with a page or without: the procedure
// the routes name for the job's function and the unit's facts, the earlier-
// generation software test before its load, the terrain header before its data.
#include <cstdint>

#include "catalogue/job.h"
#include "link/link.h"
#include "output/technician.h"

// The procedure's result: non-zero when it stopped early. The link's port is
// open; the procedure chose the run's end through the technician. A fault
// escaping the procedure is reported and ends the run as a quit.
int run_job(Job& job, Link& link, Technician& technician);
// The procedure for a recordings download asked of an earlier-generation
// unit, which keeps none: the technician is told so.
int refuse_download(Job& job, Link& link, Technician& technician);
// Whether earlier-generation software (bytes 248..251 read with the first
// byte least significant) suits a unit with these P table bytes.
bool software_suits_unit(uint32_t software, uint32_t unit, int generation);
