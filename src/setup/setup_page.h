#pragma once
// The setup page: the technician chooses a loader function and its files.
// With the current-generation link the files come from the catalogue; on the
// earlier-generation link they are picked one by one.
#include <optional>
#include <string>
#include <vector>

#include "catalogue/job.h"
#include "link/link.h"
#include "setup/job_preparation.h"
#include "platform/page_layout.h"

// What the page needs from start-up: the top-level directory, the footer
// text and the program's title for the caption.
void setup_page_start(std::string top_directory, std::string legal_text, std::string program_title);
// The page until it ends; Next hands the prepared job to `job`.
int DoSetup(Link& link, Job& job);

// For a run from the command line, which has no page: the page's entry on the
// current way (the catalogue built, the unit identified) and the function
// chosen, with the boxes' texts as the page would show them.
SetupChoice setup_choice_without_page(Link& link, LoaderFunction function);
// The lines the function's "Select" button lists; nothing for a function
// without one.
std::optional<std::vector<std::string>> setup_select_items(LoaderFunction function);
// Line `line` of those chosen, as the list's "Select" chooses it, into the
// choice's box.
void setup_select_item(LoaderFunction function, int line, SetupChoice& choice);

void setup_page_reset();
