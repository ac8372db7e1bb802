/*
 * Drives the wizard's pages as a state machine: each page's result picks the next state through
 * next_wizard_state until the state is end. A run entered after setup stops as soon as it would
 * return to the setup page. Around each transfer the summary and the run record are begun and
 * ended, so every transfer gets its own record.
 */
#include "app/page_loop.h"

#include "app/run_record.h"
#include "app/run_summary.h"
#include "app/transfer_page.h"
#include "app/waiting_page.h"
#include "setup/setup_page.h"

WizardState next_wizard_state(WizardState shown, int page_result) {
    switch (shown) {
        case WizardState::setup:
            // Any setup result other than quit moves on to waiting, back included.
            return page_result == RESULT_QUIT ? WizardState::end : WizardState::waiting;
        case WizardState::waiting:
            if (page_result == RESULT_BACK || page_result == RESULT_SETUP) return WizardState::setup;
            return page_result == RESULT_NEXT ? WizardState::transfer : WizardState::end;
        case WizardState::transfer:
            if (page_result == RESULT_BACK || page_result == RESULT_SETUP) return WizardState::setup;
            return page_result == RESULT_WAITING_AGAIN ? WizardState::waiting : WizardState::end;
        case WizardState::end: break;
    }
    return WizardState::end;
}

namespace {
// `job`: what the setup page's Next decided, for the pages after it.
void run_pages(Link& link, WizardState wizard_state, Job& job, const JobStages& stages) {
    const bool setup_once = wizard_state != WizardState::setup;
    // setup_once is true only when the loop starts past setup, so a job prepared from the command
    // line never shows the setup page: going back there ends the loop.
    while (wizard_state != WizardState::end && !(setup_once && wizard_state == WizardState::setup)) {
        int result = RESULT_QUIT;
        switch (wizard_state) {
            case WizardState::setup: result = DoSetup(link, job); break;
            case WizardState::waiting: result = stages.waiting(link, job); break;
            case WizardState::transfer: {
                // The function is read before the transfer runs, so the summary and the record get
                // the function the stage started with even if the stage changes job.function.
                const LoaderFunction function = job.function;
                summary_transfer_begins();
                run_record_begins(link);
                result = stages.transfer(link, job);
                summary_transfer_ended(function, job);
                run_record_ends(link, function, job);
                break;
            }
            case WizardState::end: break;
        }
        wizard_state = next_wizard_state(wizard_state, result);
    }
}
}  // namespace

void run_page_loop(Link& link) {
    Job job;
    run_pages(link, WizardState::setup, job, {DoWaiting, DoTransfer});
}

void run_page_loop_after_setup(Link& link, Job& job, const JobStages& stages) {
    run_pages(link, WizardState::waiting, job, stages);
}
