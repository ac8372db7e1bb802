/*
 * Surveys one unit port. It tests that the port opens, wakes the unit, asks for its tables up to
 * three times, and reads the identity from a valid P table. The link is set up for the port first
 * and reset afterwards, so the next port starts clean.
 */
#include "app/preflight/unit_survey.h"

#include "link/commands.h"
#include "link/connection.h"
#include "link/discovery.h"
#include "link/serial.h"
#include "platform/serial.h"
#include "unit/identity.h"
#include "unit/model.h"

namespace {
// As often as the waiting page asks before it gives up.
constexpr int table_attempts = 3;

void read_identity(SurveyedUnit& unit) {
    read_hardware_id(unit.identity);
    unit.identified = true;
    const bool current = unit.identity.unit_generation == current_generation;
    unit.model = current ? std::string(served_model) : std::string();
    // Current-generation units give their number from the P table's unit-number word; earlier ones
    // give it from the obstacle-mask word.
    unit.unit_number = p_table_word(unit.identity, current ? P_UNIT_NUMBER : P_OBSTACLE_MASK);
    for (const CompatibilityMask& rule : compatibility_masks(unit.identity.unit_generation))
        unit.accepts.push_back({rule.kind, accepted_versions(rule, p_table_word(unit.identity, rule.field))});
}
}  // namespace

std::vector<PortInfo> unit_ports(Link& link, const std::string& only_port) {
    link.only_port = only_port;
    std::vector<PortInfo> ports;
    for (const PortInfo& port : list_serial_ports())
        if (is_unit_port(link, port)) ports.push_back(port);
    return ports;
}

SurveyedUnit survey_unit(Link& link, const PortInfo& port) {
    SurveyedUnit unit;
    unit.port = port.device;
    // A port another program holds is left to it.
    SerialPort* probe = serial_open(port.device);
    if (!probe) {
        unit.reading = UnitReading::busy;
        return unit;
    }
    serial_close(probe);
    link.abort_requested = false;
    link.port_name = port.device;
    link.port_found = true;
    if (connect_unit(link)) {
        bool all_valid = false;
        for (int attempt = 0; attempt < table_attempts && !all_valid; ++attempt)
            all_valid = query_unit_tables(link, unit.identity.tables);
        const UnitTables& read = unit.identity.tables;
        const UnitTable* tables[] = {&read.p_table, &read.t_table, &read.b_table, &read.n_table, &read.y_table};
        for (std::size_t i = 0; i < unit.tables.size(); ++i) unit.tables[i] = tables[i]->valid;
        if (unit.tables[0]) read_identity(unit);
        // A failed wake-up skips this block and leaves reading at its default, silent.
        unit.reading = all_valid ? UnitReading::read : UnitReading::tables_unreadable;
    }
    unit_close_port(link);
    link.port_found = false;
    link.abort_requested = false;
    return unit;
}
