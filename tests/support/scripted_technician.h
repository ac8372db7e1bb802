#pragma once
// The tests' technician: keeps what a procedure shows it and answers its
// questions from a script; a box the script does not answer takes its last
// button, as a box does when the program is asked to end.
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "output/technician.h"

class ScriptedTechnician final : public Technician {
public:
    struct Question {
        std::string text;
        std::string caption;
        BoxButtons buttons;
    };

    // Shown, in order: status lines and failure details.
    std::vector<std::string> lines;
    std::vector<std::string> titles;
    std::vector<Question> questions;
    std::string transfer_line;
    int per_mille = 0;
    // The answers to the next boxes, in turn.
    std::deque<int> answers;
    // The erase offer's answer.
    int erase_answer = -1;
    std::optional<PageResult> ended;
    // Called with each progress shown (a test may cancel there).
    std::function<void(int per_mille)> on_progress;

    void status(std::string_view text) override;
    void failure_detail(std::string_view line) override;
    void operation_title(std::string_view title) override { titles.emplace_back(title); }
    void progress(int shown, std::string_view line) override;
    void show_transfer_line() override {}
    void bar(int shown) override { per_mille = shown; }
    void pump() override {}
    void wait_cursor(bool) override {}
    void flash_bar_shown(bool) override {}
    void flash_bar(int) override {}
    void back_allowed(bool) override {}
    int ask(std::string_view text, std::string_view caption, BoxButtons buttons, BoxIcon icon) override;
    int offer_erase(DatabaseKind) override { return erase_answer; }
    void end(PageResult result) override {
        if (!ended) ended = result;
    }

    // Every line shown, joined.
    std::string shown() const;
};
