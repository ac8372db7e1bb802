#pragma once
// The message boxes of the file checks: each text is shown in a task-modal
// box with an OK button and written to the log.
#include <string>
#include <string_view>
#include <vector>

#include "platform/window.h"

// The form with its one "%s" replaced by `value`.
std::string with_text(std::string_view form, std::string_view value);
void refuse(std::string_view text, std::string_view caption = "Error", BoxIcon icon = BoxIcon::error);

struct RefusalBox {
    std::string text;
    std::string caption;
    BoxIcon icon = BoxIcon::error;
};
// Why a choice cannot go on: the boxes the technician is shown, in order.
// None when the technician took the choice back (a dialog cancelled) or the
// check had already said why in a box of its own.
struct Refusal {
    std::vector<RefusalBox> boxes;
};
void show_refusal(const Refusal& refusal);

// For its lifetime the refusals are logged and kept in `into`, not shown.
class RefusalsKept {
public:
    explicit RefusalsKept(Refusal& into);
    ~RefusalsKept();
    RefusalsKept(const RefusalsKept&) = delete;
    RefusalsKept& operator=(const RefusalsKept&) = delete;

private:
    Refusal* previous_;
};
