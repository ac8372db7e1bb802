/*
 * Every refusal is logged. While a RefusalsKept lives, its boxes go into that Refusal instead of
 * being shown, and show_refusal later shows them in order. When a keeper ends, it puts back the
 * one that was active before it.
 */
#include "catalogue/refusal.h"

#include "output/log.h"

namespace {
Refusal* g_kept = nullptr;
}  // namespace

std::string with_text(std::string_view form, std::string_view value) {
    std::string text(form);
    const std::size_t at = text.find("%s");
    // Only the first "%s" is replaced. A form without one comes back unchanged.
    if (at != std::string::npos) text.replace(at, 2, value);
    return text;
}

void refuse(std::string_view text, std::string_view caption, BoxIcon icon) {
    log_write(text);
    if (g_kept) {
        g_kept->boxes.push_back({std::string(text), std::string(caption), icon});
        return;
    }
    message_box(text, caption, BoxButtons::ok, icon);
}

void show_refusal(const Refusal& refusal) {
    for (const RefusalBox& box : refusal.boxes) message_box(box.text, box.caption, BoxButtons::ok, box.icon);
}

RefusalsKept::RefusalsKept(Refusal& into) : previous_(g_kept) { g_kept = &into; }

RefusalsKept::~RefusalsKept() { g_kept = previous_; }
