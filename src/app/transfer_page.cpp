#include "app/transfer_page.h"

#include <optional>
#include <vector>

#include "app/page_layouts.h"
#include "app/page_loop.h"
#include "app/program_fault.h"
#include "app/status_box.h"
#include "app/transfer_routes.h"
#include "catalogue/system_file_reader.h"
#include "link/commands.h"
#include "link/connection.h"
#include "link/responsive_wait.h"
#include "link/serial.h"
#include "link/staging.h"
#include "loads/earlier_inputs.h"
#include "output/log.h"
#include "output/status_shown.h"
#include "platform/window.h"
#include "unit/identity.h"
#include "unit/model.h"

namespace {
constexpr int first_tick_timer = 1;
constexpr uint32_t first_tick_ms = 1000;

struct TransferState {
    // The job the page runs.
    Job* job = nullptr;
    bool busy = false;
    // The result of a command that came while the procedure ran; the page
    // ends with it once the procedure has stopped, unless the procedure ended it.
    std::optional<int> pending_end;
    // The run's link, handed to the page for as long as it runs.
    Link* link = nullptr;
};
TransferState g_transfer;
// The technician stopped a running procedure in this run.
bool g_procedure_cancelled = false;

uint32_t le32(std::span<const uint8_t> bytes, std::size_t at) {
    return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
           uint32_t(bytes[at + 3]) << 24;
}

// The earlier-generation software test; false (after telling the technician)
// when the loaded image does not suit the unit.
bool earlier_software_passes(Link& link) {
    const std::vector<uint8_t>& image = system_image();
    if (image.size() < 252) return true;
    const uint32_t unit = le32(g_unit.tables.p_table.bytes, P_HARDWARE_ID);
    const uint32_t software = le32(image, P_HARDWARE_ID);
    if (software_suits_unit(software, unit, g_unit.unit_generation)) return true;
    status_show_failure_detail(
        formatted("Unit hardware identifier 0x%08X; the file's 0x%08X", unsigned(unit), unsigned(software)));
    message_box("Software to be loaded is not compatible with attached unit.\nCould not load this system software file",
                "Loader Version Error", BoxButtons::ok, BoxIcon::error);
    log_write("Could not load system software file");
    unit_close_port(link);
    // The unit is woken for the technician's next try; whether it answers
    // changes nothing here.
    static_cast<void>(connect_unit(link));
    status_show("Transfer aborted.\r\n");
    return false;
}

// An earlier-generation terrain load sends its data file once the header
// phase has completed; a failed phase leaves the function at its start.
int run_terrain_phases(Link& link, Page page, TransferProcedure header_phase) {
    Job& job = *g_transfer.job;
    if (header_phase(page, link) != 0) {
        job.function = LF_TERRAIN;
        return 1;
    }
    job.function = LF_TERRAIN_DATA;
    unit_close_port(link);
    // A port that does not open fails the data phase's first write, which
    // reports it through the phase's own failure path.
    static_cast<void>(unit_open_port(link));
    const TransferRoute* data_phase = route_for(LF_TERRAIN_DATA, {});
    const int result = data_phase->procedure(page, link);
    if (result != 0) job.function = LF_TERRAIN;
    return result;
}

int run_route(Link& link, Page page, const TransferRoute* route) {
    switch (route->step) {
        case RouteStep::earlier_software:
            // The image is tested before it is sent, also when the setup page
            // took the current-generation way and did not read it.
            if (!earlier_load_can_start(link, page, LF_SYSTEM_SOFTWARE)) return 1;
            if (!earlier_software_passes(link)) {
                set_wait_cursor(false);
                return 0;
            }
            return route->procedure(page, link);
        case RouteStep::terrain_header: return run_terrain_phases(link, page, route->procedure);
        case RouteStep::run: break;
    }
    return route->procedure(page, link);
}

int run_function(Link& link, Page page) {
    const UnitFacts unit{g_unit.unit_generation == current_generation, g_unit.tables.p_table.valid, link.port_found};
    const TransferRoute* route = route_for(g_transfer.job->function, unit);
    if (!route) return 0;
    // On the earlier-generation link the framed blocks, the mode command and
    // the baud texts go to the unit as they are written: the port is their
    // staging stream, so none of them is written into nothing.
    if (!unit.current_generation) staging_open_port(link);
    int result = 1;
    try {
        result = run_route(link, page, route);
    } catch (...) {
        // The procedure was stopped where it stood: the link is left closed
        // and the program ends through its exit sequence.
        unit_close_port(link);
        report_program_fault();
        page_end(page, RESULT_QUIT);
    }
    if (!unit.current_generation) staging_close(link);
    return result;
}

void first_tick(Link& link, Page page) {
    page_kill_timer(page, first_tick_timer);
    status_attach(page, ID_STATUS_BOX);
    status_show("Communications ready\r\n");
    g_transfer.busy = true;
    const Cursor previous = set_cursor(Cursor::app_starting);
    const int result = run_function(link, page);
    g_transfer.busy = false;
    if (g_transfer.pending_end) page_end(page, *g_transfer.pending_end);
    set_cursor(previous);
    if (result != 0) set_wait_cursor(false);
}

// While a procedure runs, the page stays on screen until it has stopped (at
// its next look at abort_requested), saying at once that it is stopping.
// False when the page ended at once.
bool stop_and_end(Link& link, Page page, int result) {
    const bool running = g_transfer.busy && !link.abort_requested;
    link.abort_requested = true;
    unit_close_port(link);
    if (!running) {
        page_end(page, result);
        return false;
    }
    g_procedure_cancelled = true;
    g_transfer.pending_end = result;
    status_show("Cancelling...\r\n");
    return true;
}

void transfer_handler(Page page, PageEvent event, int id) {
    Link& link = *g_transfer.link;
    switch (event) {
        case PageEvent::open:
            set_wait_cursor(false);
            link.abort_requested = false;
            control_show(page, ID_TRANSFER_LINE, false);
            if (!unit_open_port(link)) {
                log_write("Could not open USB port");
                message_box("Could not open USB port", "Quitting", BoxButtons::ok, BoxIcon::error);
                page_end(page, RESULT_QUIT);
                return;
            }
            progress_set_range(page, ID_PROGRESS, 0, 1000);
            progress_set_position(page, ID_PROGRESS, 0);
            page_start_timer(page, first_tick_timer, first_tick_ms);
            break;
        case PageEvent::timer:
            if (id == first_tick_timer) first_tick(link, page);
            break;
        case PageEvent::command:
            if (id == CMD_OK || id == ID_NEXT) stop_and_end(link, page, RESULT_NEXT);
            if (id == CMD_CANCEL) stop_and_end(link, page, RESULT_QUIT);
            if (id == ID_BACK) {
                if (detect_model(link, DETECT_REMEMBERED) != "RK5200H") link.abort_requested = true;
                unit_close_port(link);
                page_end(page, RESULT_BACK);
            }
            break;
        case PageEvent::close:
            // The status box stays with a page that is still stopping its procedure.
            if (!stop_and_end(link, page, RESULT_QUIT)) status_detach();
            break;
        case PageEvent::cursor:
            set_cursor(wait_cursor_set() ? Cursor::wait : g_transfer.busy ? Cursor::app_starting : Cursor::arrow);
            break;
        case PageEvent::click: break;
    }
}

}  // namespace

int refuse_download(Page page, Link& link) {
    control_set_text(page, ID_OPERATION_TITLE, "NOT HTAWS Unit - NO DOWNLOAD");
    status_show("NOT HTAWS Unit - NO DOWNLOAD\r\n");
    unit_close_port(link);
    return 0;
}

bool software_suits_unit(uint32_t software, uint32_t unit, int generation) {
    if (software == unit) return true;
    if (software == 0xFF0F0034u && unit == 0xFFFFFFFFu && generation == 1) return true;
    return (software & 0xFFFF) == (unit & 0xFFFF) && ((unit >> 20) & 0xF) <= ((software >> 20) & 0xF);
}

bool procedure_cancelled() { return g_procedure_cancelled; }
void procedure_cancelled_reset() { g_procedure_cancelled = false; }

int DoTransfer(Link& link, Job& job) {
    log_write("... DoTransfer()");
    g_transfer = TransferState{};
    g_transfer.link = &link;
    g_transfer.job = &job;
    const HeldJob held(job);
    // Also when an exception unwinds through the page: nothing after may
    // reach a page that is gone.
    struct Leaving {
        ~Leaving() { status_detach(); }
    } leaving;
    return page_run(*app_page_layout(TRANSFER_PAGE), transfer_handler);
}
