#pragma once
// The person at the unit as a procedure sees them: the status lines, the
// operation's title and progress it shows, the questions it asks and their
// answers, the erase offer of a full unit, the hourglass of a long wait, and
// the end it chooses for the run. The transfer page is one technician (its
// controls and boxes), a run from the command line another (printed lines,
// answers from its options), a test's script a third; a procedure talks to
// its technician and to no page.
#include <string_view>

#include "output/database_kind.h"
#include "platform/page_result.h"
#include "platform/window.h"

class Technician {
public:
    Technician() = default;
    Technician(const Technician&) = delete;
    Technician& operator=(const Technician&) = delete;
    virtual ~Technician() = default;

    // A status line (its "\r\n" included): logged, and shown.
    virtual void status(std::string_view text) = 0;
    // A line telling more of a failure about to be reported (the unit's own
    // words, two identifiers that differ): shown as a status line and kept
    // as the failure's last word until another line is shown.
    virtual void failure_detail(std::string_view line) = 0;
    virtual void operation_title(std::string_view title) = 0;
    // The bar at `per_mille` of the pass, the transfer line beside it, and
    // the window runs once.
    virtual void progress(int per_mille, std::string_view transfer_line) = 0;
    // The transfer line comes into view (empty until the first progress).
    virtual void show_transfer_line() = 0;
    // The bar alone at `per_mille`, in view.
    virtual void bar(int per_mille) = 0;
    // Lets the window run once.
    virtual void pump() = 0;
    // An earlier unit's flash write is on: the hourglass shows until cleared.
    virtual void wait_cursor(bool waiting) = 0;
    // The second bar, which counts out an earlier unit's flash write: in view
    // or gone, and where it stands (per cent).
    virtual void flash_bar_shown(bool shown) = 0;
    virtual void flash_bar(int per_cent) = 0;
    // Whether the technician may go back to the setup page meanwhile.
    virtual void back_allowed(bool allowed) = 0;
    // A box with these buttons; the button chosen (BoxResult).
    virtual int ask(std::string_view text, std::string_view caption, BoxButtons buttons, BoxIcon icon) = 0;
    // The unit has no room for a database of this kind: the reset mode to
    // erase it and restart in (0 flight, 1 maintenance), -1 for neither.
    virtual int offer_erase(DatabaseKind kind) = 0;
    // Where the run goes once the procedure has returned; the first end
    // chosen holds.
    virtual void end(PageResult result) = 0;

    // The "Error" Yes/No box, logged: true for Yes.
    bool ask_error(std::string_view text);
    // An OK box.
    void tell(std::string_view text, std::string_view caption, BoxIcon icon) {
        static_cast<void>(ask(text, caption, BoxButtons::ok, icon));
    }
};
