#include "app/batch/batch_setup.h"

#include <string>
#include <variant>
#include <vector>

#include "app/batch/batch_outcome.h"
#include "app/batch/batch_output.h"
#include "app/batch/batch_policy.h"
#include "catalogue/load_preparation.h"
#include "link/discovery.h"
#include "link/serial.h"
#include "platform/ports.h"
#include "setup/job_preparation.h"
#include "setup/setup_page.h"

namespace {
bool is_configuration(LoaderFunction f) {
    return f == LF_READ_CONFIG || f == LF_WRITE_CONFIG || f == LF_HASS_CONFIG || f == LF_NO_GAMMA_CONFIG;
}

bool loads_a_candidate(LoaderFunction f) {
    switch (f) {
        case LF_SYSTEM_SOFTWARE:
        case LF_OS_IMAGE:
        case LF_BOOT_IMAGE:
        case LF_TERRAIN:
        case LF_AIRPORT:
        case LF_OBSTACLE:
        case LF_OVERLAY: return true;
        default: return false;
    }
}

// The port the search looked at, for a run that found no unit.
std::string ports_searched(const std::string& only) {
    std::string seen;
    for (const PortInfo& port : list_serial_ports())
        if (is_gadget_port(port) && (only.empty() || port.device == only))
            seen += (seen.empty() ? "" : ", ") + port.device + " (" + port.description + ")";
    if (seen.empty())
        return only.empty() ? "No \"Gadget Serial\" port was found."
                            : "No \"Gadget Serial\" port named " + only + " was found.";
    return "Searched " + seen + ": no unit could be reached there.";
}

// A candidate named exactly wins; otherwise the one candidate whose name
// holds the text. Several such candidates are refused: loading one of them
// would be a guess.
bool choose_candidate(const BatchOptions& o, SetupChoice& choice) {
    const std::optional<std::vector<std::string>> items = setup_select_items(o.function);
    if (!items) {
        batch_outcome_fail("--file does not apply to " + std::string(batch_function_name(o.function)));
        return false;
    }
    const std::string& wanted = o.file;
    std::vector<int> matching;
    for (std::size_t i = 0; i < items->size(); ++i) {
        if ((*items)[i] == wanted) {
            matching.assign(1, int(i));
            break;
        }
        if ((*items)[i].find(wanted) != std::string::npos) matching.push_back(int(i));
    }
    if (matching.size() == 1) {
        setup_select_item(o.function, matching.front(), choice);
        return true;
    }
    std::string named;
    for (int i : matching) named += "\n  " + (*items)[std::size_t(i)];
    if (!matching.empty()) {
        batch_outcome_usage_error("--file '" + wanted + "' matches " + std::to_string(matching.size()) +
                                  " candidates; name one:" + named);
        return false;
    }
    std::string offered;
    for (const std::string& item : *items) offered += "\n  " + item;
    batch_outcome_fail("No candidate matches '" + wanted + "'; offered:" + offered);
    return false;
}

// The file --file names, in place of the one the page would offer.
bool apply_file(const BatchOptions& o, SetupChoice& choice) {
    if (o.file.empty()) return true;
    if (!is_configuration(o.function)) return choose_candidate(o, choice);
    // A name other than the one offered is the technician's own.
    choice.parameter_file_named = o.file != choice.parameter_file;
    choice.parameter_file = o.file;
    return true;
}
}  // namespace

bool batch_prepare(const BatchOptions& options, Link& link, Job& job) {
    // Without a unit found at start nothing can run: the run ends as the
    // waiting page would.
    if (!link.port_found) {
        const std::string text = "Could not find USB device\nPlease check connections";
        batch_output_line("[Error] " + text);
        batch_outcome_fail(text + "\n" + ports_searched(options.port));
        return false;
    }
    SetupChoice choice = setup_choice_without_page(link, options.function);
    choice.ask_reset_mode = batch_reset_choice;
    if (!apply_file(options, choice)) return false;
    // Units loaded side by side share the top-level directory: each backs its
    // configuration up to its own parameter file (named by its serial text),
    // never to the one the setup page offers them all.
    if (!options.member_log.empty() && loads_a_candidate(options.function) && !prepare_backup_file()) return false;
    std::variant<Job, Refusal> prepared = prepare(options.function, choice);
    if (Job* ready = std::get_if<Job>(&prepared)) {
        job = std::move(*ready);
        return true;
    }
    // Its boxes are answered as any box is: printed, and the run failed.
    show_refusal(std::get<Refusal>(prepared));
    if (!batch_outcome().failed)
        batch_outcome_fail("No file for " + std::string(batch_function_name(options.function)) +
                           ": --file names one");
    return false;
}
