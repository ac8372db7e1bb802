#pragma once
// The current-generation database loads, each given the transfer page. Each
// ends the page itself and returns 1 when it stopped on Cancel, on the
// technician's No or after resetting the unit, else 0.
#include "link/link.h"
#include "catalogue/job.h"
#include "output/technician.h"

int load_terrain_database(Job& job, Link& link, Technician& technician);
int load_nav_database(Job& job, Link& link, Technician& technician);
int load_obstacle_database(Job& job, Link& link, Technician& technician);
int load_overlay_database(Job& job, Link& link, Technician& technician);
