/*
 * Sleeps in slices of at most window_slice_ms and lets the pages run between them. A wait ends
 * early only on an abort request that was not set when it began.
 */
#include "link/responsive_wait.h"

#include <algorithm>

#include "link/commands.h"
#include "platform/clock.h"
#include "platform/window.h"

bool wait_responsive(Link& link, uint32_t ms) {
    const bool abort_at_start = link.abort_requested;
    const uint64_t until = now_ms() + ms;
    for (;;) {
        const uint64_t now = now_ms();
        if (now >= until) return true;
        // For a wait of 50 ms the slices are 20, 20 and 10 ms.
        sleep_ms(uint32_t(std::min<uint64_t>(until - now, window_slice_ms)));
        yield_to_window();
        if (link.abort_requested && !abort_at_start) return false;
    }
}

WindowPacing start_window_pacing(Link& link) { return {now_ms(), link.abort_requested}; }

bool yield_when_due(Link& link, WindowPacing& pacing) {
    if (now_ms() - pacing.yielded_at < window_slice_ms) return true;
    yield_to_window();
    pacing.yielded_at = now_ms();
    return !link.abort_requested || pacing.abort_at_start;
}
