#include "app/transfer_page.h"

#include <optional>
#include <vector>

#include "app/page_layouts.h"
#include "app/job_run.h"
#include "app/page_loop.h"
#include "loads/page_technician.h"
#include "app/status_box.h"
#include "link/commands.h"
#include "link/connection.h"
#include "link/responsive_wait.h"
#include "link/serial.h"
#include "output/log.h"
#include "output/status_shown.h"
#include "platform/window.h"
#include "unit/model.h"

namespace {
constexpr int first_tick_timer = 1;

struct TransferState {
    // The job the page runs.
    Job* job = nullptr;
    // The result of a command that came while the procedure ran; the page
    // ends with it once the procedure has stopped, unless the procedure ended it.
    std::optional<int> pending_end;
    // The run's link, handed to the page for as long as it runs.
    Link* link = nullptr;
    // The technician of the procedure while it runs (the page's commands then
    // stop it first), whose wait cursor the page keeps.
    const PageTechnician* technician = nullptr;
};
TransferState g_transfer;

void first_tick(Link& link, Page page) {
    page_kill_timer(page, first_tick_timer);
    status_attach(page, ID_STATUS_BOX);
    status_show("Communications ready\r\n");
    PageTechnician technician(page);
    g_transfer.technician = &technician;
    const Cursor previous = set_cursor(Cursor::app_starting);
    static_cast<void>(run_job(*g_transfer.job, link, technician));
    g_transfer.technician = nullptr;
    if (g_transfer.pending_end) page_end(page, *g_transfer.pending_end);
    set_cursor(previous);
}

// While a procedure runs, the page stays on screen until it has stopped (at
// its next look at abort_requested), saying at once that it is stopping.
// False when the page ended at once.
bool stop_and_end(Link& link, Page page, int result) {
    const bool running = g_transfer.technician && !link.abort_requested;
    link.abort_requested = true;
    unit_close_port(link);
    if (!running) {
        page_end(page, result);
        return false;
    }
    link.procedure_cancelled = true;
    g_transfer.pending_end = result;
    status_show("Cancelling...\r\n");
    return true;
}

void transfer_handler(Page page, PageEvent event, int id) {
    Link& link = *g_transfer.link;
    switch (event) {
        case PageEvent::open:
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
            page_start_timer(page, first_tick_timer, transfer_first_tick_ms);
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
        case PageEvent::cursor: {
            const bool waiting = g_transfer.technician && g_transfer.technician->wait_cursor_shown();
            set_cursor(waiting ? Cursor::wait : g_transfer.technician ? Cursor::app_starting : Cursor::arrow);
            break;
        }
        case PageEvent::click: break;
    }
}

}  // namespace


int DoTransfer(Link& link, Job& job) {
    log_write("... DoTransfer()");
    g_transfer = TransferState{};
    g_transfer.link = &link;
    g_transfer.job = &job;
    // Also when an exception unwinds through the page: nothing after may
    // reach a page that is gone.
    struct Leaving {
        ~Leaving() { status_detach(); }
    } leaving;
    return page_run(*app_page_layout(TRANSFER_PAGE), transfer_handler);
}
