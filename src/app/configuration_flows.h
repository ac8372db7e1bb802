#pragma once
// The configuration functions as the transfer page runs them: read the unit's
// configuration into the chosen parameter file, or write a parameter file
// (also the HASS and No GAMMA files) to the unit, and report the outcome.
#include "link/link.h"
#include "catalogue/job.h"
#include "output/technician.h"

int read_configuration_flow(Job& job, Link& link, Technician& technician);
int write_configuration_flow(Job& job, Link& link, Technician& technician);
