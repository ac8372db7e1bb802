#pragma once
// Clears every module state around the link to the unit, so that each test
// starts with no unit detected; the test's Link is made new by the
// test itself.
#include "output/status.h"
#include "unit/model.h"

inline void reset_unit_link_state() {
    reset_model_state();
    reset_status_state();
}
