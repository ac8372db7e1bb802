#include "app/job_run.h"

#include <span>
#include <vector>

#include "app/program_fault.h"
#include "app/transfer_routes.h"
#include "link/connection.h"
#include "link/serial.h"
#include "link/staging.h"
#include "loads/earlier_inputs.h"
#include "output/log.h"
#include "output/status_shown.h"
#include "unit/identity.h"

namespace {
uint32_t le32(std::span<const uint8_t> bytes, std::size_t at) {
    return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
           uint32_t(bytes[at + 3]) << 24;
}

// The earlier-generation software test; false (after telling the technician)
// when the loaded image does not suit the unit.
bool earlier_software_passes(const Job& job, Link& link, Technician& technician) {
    const std::vector<uint8_t>& image = job.load.earlier.system_image;
    if (image.size() < 252) return true;
    const uint32_t unit = le32(job.unit.tables.p_table.bytes, P_HARDWARE_ID);
    const uint32_t software = le32(image, P_HARDWARE_ID);
    if (software_suits_unit(software, unit, job.unit.unit_generation)) return true;
    technician.failure_detail(
        formatted("Unit hardware identifier 0x%08X; the file's 0x%08X", unsigned(unit), unsigned(software)));
    technician.tell("Software to be loaded is not compatible with attached unit.\nCould not load this system software file",
                    "Loader Version Error", BoxIcon::error);
    log_write("Could not load system software file");
    unit_close_port(link);
    // The unit is woken for the technician's next try; whether it answers
    // changes nothing here.
    static_cast<void>(connect_unit(link));
    technician.status("Transfer aborted.\r\n");
    return false;
}

// An earlier-generation terrain load sends its data file once the header
// phase has completed; a failed phase leaves the function at its start.
int run_terrain_phases(Job& job, Link& link, Technician& technician, TransferProcedure header_phase) {
    if (header_phase(job, link, technician) != 0) {
        job.function = LF_TERRAIN;
        return 1;
    }
    job.function = LF_TERRAIN_DATA;
    unit_close_port(link);
    // A port that does not open fails the data phase's first write, which
    // reports it through the phase's own failure path.
    static_cast<void>(unit_open_port(link));
    const TransferRoute* data_phase = route_for(LF_TERRAIN_DATA, {});
    const int result = data_phase->procedure(job, link, technician);
    if (result != 0) job.function = LF_TERRAIN;
    return result;
}

int run_route(Job& job, Link& link, Technician& technician, const TransferRoute* route) {
    switch (route->step) {
        case RouteStep::earlier_software:
            // The image is tested before it is sent, also when the setup page
            // took the current-generation way and did not read it.
            if (!earlier_load_can_start(job, link, technician, LF_SYSTEM_SOFTWARE)) return 1;
            if (!earlier_software_passes(job, link, technician)) {
                technician.wait_cursor(false);
                return 0;
            }
            return route->procedure(job, link, technician);
        case RouteStep::terrain_header: return run_terrain_phases(job, link, technician, route->procedure);
        case RouteStep::run: break;
    }
    return route->procedure(job, link, technician);
}
}  // namespace

int run_job(Job& job, Link& link, Technician& technician) {
    const UnitFacts unit{job.unit.unit_generation == current_generation, job.unit.tables.p_table.valid,
                         link.port_found};
    const TransferRoute* route = route_for(job.function, unit);
    if (!route) return 0;
    // On the earlier-generation link the framed blocks, the mode command and
    // the baud texts go to the unit as they are written: the port is their
    // staging stream, so none of them is written into nothing.
    if (!unit.current_generation) staging_open_port(link);
    int result = 1;
    try {
        result = run_route(job, link, technician, route);
    } catch (...) {
        // The procedure was stopped where it stood: the link is left closed
        // and the program ends through its exit sequence.
        unit_close_port(link);
        report_program_fault();
        technician.end(RESULT_QUIT);
    }
    if (!unit.current_generation) staging_close(link);
    if (result != 0) technician.wait_cursor(false);
    return result;
}

int refuse_download(Job&, Link& link, Technician& technician) {
    technician.operation_title("NOT HTAWS Unit - NO DOWNLOAD");
    technician.status("NOT HTAWS Unit - NO DOWNLOAD\r\n");
    unit_close_port(link);
    return 0;
}

bool software_suits_unit(uint32_t software, uint32_t unit, int generation) {
    if (software == unit) return true;
    if (software == 0xFF0F0034u && unit == 0xFFFFFFFFu && generation == 1) return true;
    return (software & 0xFFFF) == (unit & 0xFFFF) && ((unit >> 20) & 0xF) <= ((software >> 20) & 0xF);
}
