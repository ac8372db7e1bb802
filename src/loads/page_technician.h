#pragma once
// The technician at the transfer page: status lines in its status box, the
// title, bar and transfer line in its controls, questions in message boxes,
// the erase offer in its dialog, the procedure's end as the page's.
#include "output/technician.h"
#include "platform/pages.h"

class PageTechnician final : public Technician {
public:
    explicit PageTechnician(Page page) : page_(page) {}

    void status(std::string_view text) override;
    void failure_detail(std::string_view line) override;
    void operation_title(std::string_view title) override;
    void progress(int per_mille, std::string_view transfer_line) override;
    void show_transfer_line() override;
    void bar(int per_mille) override;
    void pump() override;
    void wait_cursor(bool waiting) override;
    void flash_bar_shown(bool shown) override;
    void flash_bar(int per_cent) override;
    void back_allowed(bool allowed) override;
    int ask(std::string_view text, std::string_view caption, BoxButtons buttons, BoxIcon icon) override;
    int offer_erase(DatabaseKind kind) override;
    void end(PageResult result) override;

    // The procedure asked for the hourglass and has not taken it back: the
    // page keeps it through its cursor requests.
    bool wait_cursor_shown() const { return wait_cursor_; }

private:
    Page page_;
    bool wait_cursor_ = false;
};
