#pragma once
// The technician of a run from the command line: status lines printed, the
// bar drawn as the progress line, every question answered by the run's
// options and printed, the erase offer answered by --erase-if-full. What the
// transfer page would still show when a procedure leaves the run without an
// end is printed, and ends the run, as the page would be closed.
#include <optional>
#include <string>

#include "output/technician.h"

class BatchTechnician final : public Technician {
public:
    void status(std::string_view text) override;
    void failure_detail(std::string_view line) override;
    void operation_title(std::string_view title) override { title_ = title; }
    void progress(int per_mille, std::string_view transfer_line) override;
    void show_transfer_line() override { transfer_line_shown_ = true; }
    void bar(int per_mille) override;
    void pump() override;
    void wait_cursor(bool) override {}
    void flash_bar_shown(bool) override {}
    void flash_bar(int) override {}
    void back_allowed(bool) override {}
    int ask(std::string_view text, std::string_view caption, BoxButtons buttons, BoxIcon icon) override;
    int offer_erase(DatabaseKind kind) override;
    void end(PageResult result) override;

    // The bar at its start, as the transfer page opens with it.
    void start();
    // The end the procedure chose; else a quit: when `cancelled` at once,
    // otherwise with what the transfer page would still show.
    PageResult chosen_end(bool cancelled) const;

private:
    std::string title_;
    std::string transfer_line_;
    bool transfer_line_shown_ = false;
    int per_mille_ = 0;
    std::optional<PageResult> ended_;
};
