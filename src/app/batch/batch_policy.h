#pragma once
// The answers of a run from the command line to everything the wizard asks a
// technician: the reset mode, the erase offer and every message box.
#include <string>
#include <string_view>

#include "app/batch/batch_options.h"
#include "output/database_kind.h"
#include "platform/window.h"

// Installs the policy of these options (batch mode on) until batch_policy_stop.
void batch_policy_start(const BatchOptions& options);
void batch_policy_stop();

// A message box: printed, and answered by the options where they answer it
// (the factory settings, the log's warning); any other box is a failure and
// takes its last button.
int batch_answer(std::string_view text, std::string_view caption, BoxButtons buttons, BoxIcon icon);
// The reset mode of a system software load: --reset's mode; without it the
// dialog's words are printed and the run fails saying which option answers
// it (-1).
int batch_reset_choice();
// The erase offer of a unit out of space: --erase-if-full's mode; without it
// the dialog's words are printed and the run fails saying which option
// answers it (-1).
int batch_erase_choice(DatabaseKind kind);
// A question or stage that waits for what the run cannot give: unless the run
// has already completed or failed or was asked to end, `shown` is printed and
// the run fails with `reason`.
void batch_waits_in_vain(const std::string& shown, const std::string& reason);
