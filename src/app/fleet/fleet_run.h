#pragma once
// `htaws-uploader run FUNCTION --all-units` (or --port given several times):
// the function run on every unit at once, each unit's run a program of its
// own (its own link, log section, backup file and load record), so that one
// unit's failure or fault never touches another's.
#include <cstdio>
#include <ostream>
#include <string>

#include "app/batch/batch_options.h"

// Runs the units' runs, shows their lines as they go (`lines`), then the
// table of outcomes; with --json the object of each unit's run goes to
// `json_out`. `top` is the absolute top-level directory. Exit status: 0 when
// every unit completed, 2 when every run refused its options, else 1.
int run_fleet(const BatchOptions& options, const std::string& top, std::FILE* lines, std::ostream& json_out);
