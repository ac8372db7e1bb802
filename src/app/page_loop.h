#pragma once
// The wizard: setup, waiting and transfer pages, each chosen by the result of
// the page before.
#include "catalogue/job.h"
#include "link/link.h"
#include "platform/page_result.h"

enum class WizardState { setup, waiting, transfer, end };

WizardState next_wizard_state(WizardState shown, int page_result);
// Runs the pages from the setup page until one ends the wizard.
void run_page_loop(Link& link);
// The stages after the setup page, each ending with a page's result: the
// waiting and transfer pages, or a run from the command line without them.
struct JobStages {
    int (*waiting)(Link& link, Job& job);
    int (*transfer)(Link& link, Job& job);
};
// The stages after the setup page for a job prepared without it (a function
// run from the command line): going back to the setup page ends the run.
void run_page_loop_after_setup(Link& link, Job& job, const JobStages& stages);
