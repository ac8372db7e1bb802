#include "app/batch/batch_stages.h"

#include "app/batch/batch_policy.h"
#include "app/batch/batch_technician.h"
#include "app/job_run.h"
#include "app/startup.h"
#include "app/transfer_page.h"
#include "app/waiting_page.h"
#include "link/responsive_wait.h"
#include "link/serial.h"
#include "output/log.h"
#include "output/status_shown.h"
#include "platform/window.h"

namespace {
struct Transfer {
    Link* link = nullptr;
    bool busy = false;
    bool cancelling = false;
};
// The transfer running, for the request to end the program.
Transfer g_transfer;

// A request to end the program stops the procedure where it stands, saying
// so at once; before the procedure began, the transfer ends there.
void stop_transfer() {
    Link& link = *g_transfer.link;
    const bool running = g_transfer.busy && !link.abort_requested;
    link.abort_requested = true;
    unit_close_port(link);
    if (!running) return;
    link.procedure_cancelled = true;
    g_transfer.cancelling = true;
    status_show("Cancelling...\r\n");
}

int run_transfer(Link& link, Job& job) {
    BatchTechnician technician;
    if (!unit_open_port(link)) {
        log_write("Could not open USB port");
        technician.tell("Could not open USB port", "Quitting", BoxIcon::error);
        return RESULT_QUIT;
    }
    technician.start();
    if (!wait_responsive(link, transfer_first_tick_ms) || end_request() != 0) return RESULT_QUIT;
    status_show("Communications ready\r\n");
    g_transfer.busy = true;
    static_cast<void>(run_job(job, link, technician));
    g_transfer.busy = false;
    return technician.chosen_end(g_transfer.cancelling);
}

// The program was asked to end as a page opened or while it waited: the
// page closes, and the link's work stops.
int closed(Link& link) {
    unit_close_port(link);
    link.abort_requested = true;
    return RESULT_QUIT;
}
}  // namespace

SplashOutcome batch_splash(Link& link) {
    log_write("... DoSplash()");
    const bool served = greet_unit_at_start(link);
    const bool shown = end_request() == 0 && wait_responsive(link, splash_shown_ms) && end_request() == 0;
    return {served, !shown};
}

int batch_waiting(Link& link, Job& job) {
    log_write("... DoWaiting()");
    forget_unit_read(job);
    link.abort_requested = false;
    if (end_request() != 0 || !wait_responsive(link, waiting_first_look_ms) || end_request() != 0) return closed(link);
    std::string shown = waiting_page_text();
    switch (look_for_unit(link, job)) {
        case UnitLook::found: return judge_unit_found(link, job);
        case UnitLook::go_back: unit_close_port(link); return RESULT_BACK;
        case UnitLook::silent: shown = "  " + unit_silent_text(link); break;
        case UnitLook::stuck: break;
    }
    // The page would wait for the technician with this text.
    batch_waits_in_vain("Waiting...\n" + shown, "Waiting...: " + shown);
    return closed(link);
}

int batch_transfer(Link& link, Job& job) {
    log_write("... DoTransfer()");
    link.abort_requested = false;
    if (end_request() != 0) {
        link.abort_requested = true;
        return RESULT_QUIT;
    }
    g_transfer = Transfer{&link};
    take_end_requests(stop_transfer);
    const int result = run_transfer(link, job);
    take_end_requests(stop_link_work);
    g_transfer = Transfer{};
    return result;
}
