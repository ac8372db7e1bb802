#pragma once
// Load preparation: before any contact with the unit, the files of the chosen
// candidate are named, opened and checked, and this unit's configuration
// backup is made sure to be writable. Every refusal is shown and logged.
#include <cstdint>
#include <string>
#include <vector>

#include "catalogue/disk_access.h"
#include "catalogue/job.h"
#include "catalogue/loader_function.h"

// Prepares the function's files into `into`; false after the refusal, and for
// functions without files. Read only: the same checks, without proving the
// configuration backup writable.
bool prepare_load(LoaderFunction function, PreparedLoad& into, DiskAccess access = DiskAccess::read_write);

// Names this unit's configuration backup in the parameter folder, after a
// fresh scan, and proves it writable; false after the refusal. Run again when
// the unit's tables have been read, since another unit may have been attached.
bool prepare_backup_file();

