/*
 * Reads a fleet unit's finished run out of its parsed JSON result, falling back to plain text when
 * a member is missing or not a string; completed() needs both a zero exit status and the outcome
 * "completed".
 */
#include "app/fleet/fleet_unit.h"

std::string FleetUnit::result_text(const char* key) const {
    if (!result) return {};
    const JsonValue* value = result->find(key);
    return value && value->type == JsonValue::Type::string ? value->string : std::string();
}

std::string FleetUnit::unit_number() const {
    if (result)
        if (const JsonValue* unit = result->find("unit"))
            if (const JsonValue* serial = unit->find("serial"); serial && serial->type == JsonValue::Type::string)
                return serial->string;
    return "-";
}

std::string FleetUnit::message() const {
    // A message member of another JSON type reads as empty here, so the last standard-error line
    // is used instead.
    if (const std::string message = result_text("message"); !message.empty()) return message;
    if (!last_line.empty()) return last_line;
    return "the run ended with status " + std::to_string(status) + " and said nothing";
}

bool FleetUnit::completed() const { return status == 0 && result_text("outcome") == "completed"; }
