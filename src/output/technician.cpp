/*
 * Logs the question with an "Error:" prefix before asking it, and counts only BOX_YES as Yes.
 */
#include "output/technician.h"

#include <string>

#include "output/log.h"

bool Technician::ask_error(std::string_view text) {
    log_write("Error:" + std::string(text));
    return ask(text, "Error", BoxButtons::yes_no, BoxIcon::error) == BOX_YES;
}
