/*
 * Detects the attached instrument and names its parameter files, keeping both in the process-wide
 * g_model. A fresh detect_model locates the port, connects, waits, queries the tables into
 * g_model.unit and classifies them through read_hardware_id. It closes the port whenever a port
 * was located. derive_parameter_file_names reads the unit number from that stored unit, so its
 * names follow the most recent fresh detection. reset_model_state returns every field to its
 * default.
 */
#include "unit/model.h"

#include <cstdio>

#include "link/connection.h"
#include "link/discovery.h"
#include "link/responsive_wait.h"
#include "link/serial.h"
#include "output/log.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "unit/identity.h"

ModelState g_model;

void reset_model_state() { g_model = ModelState{}; }

namespace {
constexpr uint32_t tables_pause_ms = 150;

// Eight lowercase hex digits, zero padded: 0xABC gives "00000abc".
std::string hex8(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%08x", value);
    return text;
}

// An over-long path is refused in the log and left empty, never cut short.
std::string joined(std::string_view folder, const std::string& name) {
    if (auto path = path_join(folder, name)) return *path;
    log_write(path_too_long_message(std::string(folder) + path_separator + name));
    return {};
}
}  // namespace

std::string detect_model(Link& link, int form) {
    if (form == DETECT_REMEMBERED) return g_model.remembered_model;
    // Cleared first, so a failed search or query leaves an empty result and the earlier-unit flag
    // false.
    g_model.remembered_model.clear();
    g_model.earlier_unit_answered = false;
    if (!locate_unit_port(link)) return {};
    // Each step runs only if the one before it succeeded; a failure anywhere leaves
    // remembered_model empty.
    if (connect_unit(link) && wait_responsive(link, tables_pause_ms) && query_unit_tables(link, g_model.unit.tables)) {
        read_hardware_id(g_model.unit);
        if (g_model.unit.unit_generation == current_generation) g_model.remembered_model = served_model;
        else g_model.earlier_unit_answered = true;
    }
    unit_close_port(link);
    return g_model.remembered_model;
}

void derive_unit_number_names(const UnitIdentity& unit) {
    // A unit number of 0x12345678 gives the backup name "Params_SN12345678.dat" and the serial
    // text "12345678".
    const std::string number = hex8(p_table_word(unit, P_UNIT_NUMBER));
    g_model.parameter_files.default_backup_name = "Params_SN" + number + ".dat";
    g_model.parameter_files.serial_text = number;
}

void derive_parameter_file_names(std::string_view model, std::time_t now) {
    derive_unit_number_names(g_model.unit);
    const std::string m(model);
    ParameterFileNames& names = g_model.parameter_files;
    names.hass_path = joined(g_model.start_directory, m + "_HASS_Config.dat");
    names.no_gamma_path = joined(g_model.start_directory, m + "_NOGAMMA.dat");
    // At now = 42 with model "X", this names X_Param_42.dat in the temporary folder.
    names.temporary_path = joined(temp_folder(), m + "_Param_" + std::to_string(static_cast<long long>(now)) + ".dat");
}
