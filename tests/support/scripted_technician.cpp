/*
 * Records, for tests, what a procedure shows, and answers its questions. Status lines and failure
 * details are written to the log and appended to lines, which shown() joins. progress keeps the
 * latest value and line and calls on_progress when one is set. ask records every question and pops
 * the next scripted answer; once the script is used up, it returns a fixed button for each button
 * set.
 */
#include "support/scripted_technician.h"

#include "output/log.h"

void ScriptedTechnician::status(std::string_view text) {
    log_write(text);
    lines.emplace_back(text);
}

// Appending CRLF turns a detail into an ordinary status line, so shown() keeps it in order among
// the status lines.
void ScriptedTechnician::failure_detail(std::string_view line) { status(std::string(line) + "\r\n"); }

void ScriptedTechnician::progress(int shown, std::string_view line) {
    per_mille = shown;
    transfer_line = line;
    if (on_progress) on_progress(shown);
}

int ScriptedTechnician::ask(std::string_view text, std::string_view caption, BoxButtons buttons, BoxIcon) {
    questions.push_back({std::string(text), std::string(caption), buttons});
    if (!answers.empty()) {
        const int answer = answers.front();
        answers.pop_front();
        return answer;
    }
    // The fallback for an empty script picks cancel wherever it is offered. For example,
    // yes_no_cancel gives BOX_CANCEL, while yes_no, which has no cancel, gives BOX_NO.
    switch (buttons) {
        case BoxButtons::ok: return BOX_OK;
        case BoxButtons::ok_cancel:
        case BoxButtons::yes_no_cancel:
        case BoxButtons::retry_cancel: return BOX_CANCEL;
        case BoxButtons::yes_no: return BOX_NO;
        case BoxButtons::abort_retry_ignore: return BOX_IGNORE;
    }
    // This is reached only for a buttons value outside the listed enumerators.
    return BOX_CANCEL;
}

std::string ScriptedTechnician::shown() const {
    std::string all;
    for (const std::string& line : lines) all += line;
    return all;
}
