#pragma once
// The dialog of the reset mode buttons that chooses the mode the unit
// restarts in after a load (the setup page's own, or a database load's offer
// to erase the unit's database).
#include "platform/page_layout.h"

// Shows a dialog of the reset mode buttons: FLT, MNX and FCT choose the reset
// mode (0 flight, 1 maintenance, 2 factory mode), Cancel and closing choose
// none (-1). FCT is hidden and disabled, and its description hidden with it.
int choose_reset_mode(const PageLayout& dialog_layout);
// The setup page's own dialog of the reset mode ("HTAWS Reset Mode").
int show_reset_mode_dialog();
