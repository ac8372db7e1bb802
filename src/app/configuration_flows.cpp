/*
 * Reads a unit's configuration into the job's parameter file, or writes a parameter file to the
 * unit and checks its reply, reporting through the technician and ending the transfer page with a
 * back or a quit. Both flows return 0 on success and 1 otherwise. The write depends on the unit's
 * generation: it picks the serial word and the reply wait, and only a current-generation unit is
 * sent back to setup after the pause.
 */
#include "app/configuration_flows.h"

#include <ctime>

#include "app/page_layouts.h"
#include "app/page_loop.h"
#include "catalogue/job.h"
#include "link/commands.h"
#include "link/responsive_wait.h"
#include "link/serial.h"
#include "output/status_shown.h"
#include "platform/clock.h"
#include "setup/setup_model.h"
#include "unit/configuration.h"
#include "unit/identity.h"
#include "unit/model.h"
#include "loads/reply_questions.h"

namespace {
constexpr uint32_t pause_before_setup_ms = 3000;
constexpr uint32_t reply_wait_current_ms = 120000;
constexpr uint32_t reply_wait_earlier_ms = 5000;

void back_to_setup_momentarily(Link& link, Technician& technician) {
    technician.status("Returning to Setup dialog momentarily.\r\n");
    unit_close_port(link);
    wait_responsive(link, pause_before_setup_ms);
    technician.end(RESULT_BACK);
}

// The serial sent with the write comes from a different P table word on current and on earlier
// units.
uint32_t unit_serial(const UnitIdentity& unit, bool current) {
    return p_table_word(unit, current ? P_UNIT_NUMBER : P_OBSTACLE_MASK);
}
}  // namespace

int read_configuration_flow(Job& job, Link& link, Technician& technician) {
    technician.operation_title("Configuration Read");
    const int result = read_configuration(link, technician, job.parameter_file);
    // The abort is checked before the result, so an aborted read quits without the retry question,
    // whatever read_configuration returned.
    if (link.abort_requested) {
        technician.status("Configuration read aborted\r\n");
        technician.end(RESULT_QUIT);
        unit_close_port(link);
        return 1;
    }
    if (result != 0) {
        unit_close_port(link);
        technician.end(technician.ask_error("Problem reading configuration\nTry again?") ? RESULT_BACK : RESULT_QUIT);
        return 1;
    }
    technician.operation_title("Configuration Read Complete");
    technician.status("Configuration read complete\r\n");
    technician.status("Returning to Setup dialog momentarily.\r\n");
    unit_close_port(link);
    // The port is closed first; the unit names are then derived again from a fresh model
    // detection, so setup sees the unit as it now reads.
    derive_unit_names(detect_model(link, DETECT_FRESH));
    wait_responsive(link, pause_before_setup_ms);
    technician.end(RESULT_BACK);
    return 0;
}

int write_configuration_flow(Job& job, Link& link, Technician& technician) {
    const bool current = job.unit.unit_generation == current_generation;
    technician.operation_title("Configuration Write");
    const ConfigurationWrite write{job.parameter_file, current, job.model,
                                   unit_serial(job.unit, current)};
    const int result = write_configuration(link, technician, write);
    if (result != 0 || link.abort_requested) {
        // A Cancel and a unit that stopped answering both stop the write;
        // either way the technician reads that it did not complete.
        technician.operation_title("Configuration Write Aborted");
        technician.status("Configuration write aborted\r\n");
    }
    // An abort returns 1 straight after closing the port, with neither the retry question nor the
    // return to setup.
    if (link.abort_requested) {
        unit_close_port(link);
        return 1;
    }
    if (result != 0) {
        // A failed write sends only a current-generation unit back to setup; on an earlier unit
        // the port is just closed.
        if (current)
            back_to_setup_momentarily(link, technician);
        else
            unit_close_port(link);
        return 1;
    }
    char reply[256];
    // The unit's reply is read into a buffer of 256 bytes, with a wait of 120 s on a current unit
    // and 5 s on an earlier one.
    const int length =
        unit_read_line(link, reply, sizeof reply, current ? reply_wait_current_ms : reply_wait_earlier_ms);
    if (link.abort_requested) {
        unit_close_port(link);
        return 1;
    }
    // A reply that reply_accepted does not take as "OK" ends the flow with 1; its error text
    // offers the technician a retry.
    if (!reply_accepted(link, technician, reply, length, "OK", "Unit replied with an error\nTry again?")) return 1;
    wait_responsive(link, 2000);
    technician.operation_title("Configuration Write Complete");
    technician.status("Configuration write complete\r\n");
    if (current)
        back_to_setup_momentarily(link, technician);
    else
        unit_close_port(link);
    return 0;
}
