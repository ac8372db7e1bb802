/*
 * Decides the waiting page's result by checking the prepared database against the unit. It uses
 * the current-way check when the link found the unit's port, and the earlier-generation check
 * otherwise. Each path first stores and logs the unit number from the parameter table. It then
 * asks prepared_database_check for a check and shows a Yes/No box on a mismatch.
 */
#include "app/waiting_validation.h"

#include <cstdio>
#include <string>

#include "app/database_compatibility.h"
#include "app/page_loop.h"
#include "link/connection.h"
#include "link/serial.h"
#include "output/log.h"
#include "platform/window.h"
#include "unit/identity.h"

namespace {
void log_serial(UnitIdentity& unit, PTableField field) {
    // Without valid tables the unit number keeps its value, which forget_unit_read set to 0 as the
    // page opened.
    if (!unit.tables.p_table.valid) return;
    unit.unit_number = p_table_word(unit, field);
    char text[64];
    // Logged in hex, so 4660 is written as 1234.
    std::snprintf(text, sizeof text, "Serial Number From Unit:%x", static_cast<unsigned>(unit.unit_number));
    log_write(text);
}

// Asks the mismatch question; true for Yes.
bool mismatch_answered_yes(const char* kind, const char* last_line) {
    const std::string told = std::string(kind) + " compatibility Mis-match\r\nNew Program Must be Loaded First!";
    const bool yes =
        message_box(told + "\r\n" + last_line, "Error", BoxButtons::yes_no, BoxIcon::error) == BOX_YES;
    log_write(told);
    return yes;
}

int validate_current(Job& job) {
    const LoaderFunction function = job.function;
    log_serial(job.unit, P_UNIT_NUMBER);
    const auto check = prepared_database_check(job.load, function, current_generation);
    // No check for this load and function means there is nothing to compare, so the page moves on.
    if (!check) return RESULT_NEXT;
    if (check->compatible(job.unit, check->version)) {
        log_write(std::string(check->kind) + " compatibility Matched!");
        return RESULT_NEXT;
    }
    const char* answer =
        function == LF_AIRPORT ? "Return to Setup(YES) or Quit (NO)" : "Return to Setup (YES) or Quit (NO)";
    // Yes returns to setup (RESULT_BACK), and No quits.
    return mismatch_answered_yes(check->kind, answer) ? RESULT_BACK : RESULT_QUIT;
}

int validate_earlier(Job& job) {
    const LoaderFunction function = job.function;
    log_serial(job.unit, P_OBSTACLE_MASK);
    // Here Yes lets the load go on despite the mismatch, and No sends the run back to setup.
    if (const auto check = prepared_database_check(job.load, function, 1)) {
        if (check->compatible(job.unit, check->version))
            log_write(std::string(check->kind) + " compatibility Matched!");
        else if (!mismatch_answered_yes(check->kind, "Do you Still want to upload?"))
            return RESULT_SETUP;
    }
    if (function == LF_AIRPORT) {
        // Airport loads must also fit the unit; any overflow text is shown and the run returns to
        // setup.
        if (const std::string overflow = earlier_map_overflow(job.unit, job.load.earlier.airport_size); !overflow.empty()) {
            message_box(overflow, "Error", BoxButtons::ok, BoxIcon::error);
            log_write(overflow);
            return RESULT_SETUP;
        }
    }
    return RESULT_NEXT;
}
}  // namespace

int validate_unit(Link& link, Job& job) {
    log_write("Validating Information");
    return link.port_found ? validate_current(job) : validate_earlier(job);
}
