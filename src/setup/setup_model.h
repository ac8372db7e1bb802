#pragma once
// The setup page's view of the attached instrument: the caption names it and
// the database functions that suit it are enabled.
#include <string>
#include <string_view>

#include "link/link.h"
#include "platform/pages.h"
#include "unit/identity.h"

struct UnitSeen {
    std::string model;
    bool changed = false;
};
// Detects the model afresh; changed when it differs from the one seen last
// (the unit's parameter file names are then derived again). A unit of the
// same model may be another unit: its backup name and serial text are
// derived at every answer.
UnitSeen identify_unit(Link& link);
// The same for the page: sets its caption, and adjusts the page when the
// model changed; true then.
bool identify_for_setup(Link& link, Page page, const std::string& program_title);
// Derives the unit's parameter file names for `model` and tells the catalogue
// the unit's serial text and backup name, by which it offers the unit's backup.
void derive_unit_names(std::string_view model);
// The backup name and serial text of this unit, handed to the catalogue; the
// model's paths are left as they are.
void adopt_unit_number(const UnitIdentity& unit);
void adjust_setup_for_model(Page page, std::string_view model);
void setup_model_reset();
