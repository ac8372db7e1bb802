#pragma once
// The result of a run from the command line as one JSON object:
// {"function", "outcome": "completed"|"failed", "message",
//  "unit": {"model", "serial", "generation"} or null,
//  "files": [{"path", "direction": "sent"|"received", "size", "checksum"}]}.
// A file that cannot be read has a null size and checksum.
#include <ostream>
#include <string>
#include <vector>

#include "catalogue/job.h"
#include "catalogue/loader_function.h"
#include "unit/identity.h"

struct BatchFile {
    std::string path;
    bool sent = true;
};

// The files the function sent (or, reading a configuration, received), as
// its job names them.
std::vector<BatchFile> batch_files(LoaderFunction function, const Job& job);
// `unit`: the unit the run read last.
void write_batch_json(LoaderFunction function, const std::vector<BatchFile>& files, const UnitIdentity& unit,
                      std::ostream& out);
