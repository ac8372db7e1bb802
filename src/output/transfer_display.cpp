/*
 * Turns done and total bytes into a per-mille bar value and a transfer line, and calls the
 * technician only when that value changes.
 */
#include "output/transfer_display.h"

#include <cinttypes>
#include <cstdio>

#include "platform/window.h"

void TransferProgress::show(std::string_view words, uint64_t done, uint64_t total) {
    if (total == 0) return;
    // Computed in double so that done * 1000 cannot overflow; for example, 1500 of 4000 bytes
    // gives 375.
    const int permille = static_cast<int>(static_cast<double>(done) * 1000.0 / static_cast<double>(total));
    if (permille == last_shown) return;
    last_shown = permille;
    char line[128];
    std::snprintf(line, sizeof line, "%.*s %" PRIu64 " of %" PRIu64 " bytes", static_cast<int>(words.size()),
                  words.data(), done, total);
    technician->progress(permille, line);
}
