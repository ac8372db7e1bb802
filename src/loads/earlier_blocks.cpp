#include "loads/earlier_blocks.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "link/commands.h"
#include "loads/reply_questions.h"
#include "link/serial.h"
#include "output/log.h"
#include "output/status.h"
#include "output/status_shown.h"
#include "platform/window.h"

namespace {
constexpr uint32_t reply_limit_ms = 2050;
constexpr int retries_before_asking = 10;

struct BlockCounts {
    int retries = 0;
    int errors = 0;
};

void show_progress(Technician& technician, const BlockRun& run, std::size_t offset, TransferProgress& progress) {
    const uint64_t at = run.progress_base + offset;
    if (at <= run.progress_total) return progress.show("Transferring", at, run.progress_total);
    const int permille = int(at * 1000 / run.progress_total);
    if (permille == progress.last_shown) return;
    progress.last_shown = permille;
    technician.progress(std::min(permille, 1000), formatted("Transferring %" PRIu64 " bytes .. zeroing %" PRIu64,
                                                            run.progress_total, at - run.progress_total));
}

void count_write_error(Technician& technician, BlockCounts& counts) {
    ++counts.errors;
    const std::string title = formatted("    Write error count %i    ", counts.errors);
    log_write(title);
    technician.operation_title(title);
}

// After the tenth time-out or refusal in a row, and after every further one:
// true when the technician wants the block sent again.
bool ask_again(Link& link, Technician& technician, int got) {
    if (got < 0) return technician.ask_error("Block send timed out\nTry again?");
    technician.failure_detail(formatted("Unit sent '%s'", link.unit_reply.data()));
    return technician.ask_error("Unit replied with an error\nTry again?");
}

// After the tenth refusal in a row: true when the technician chose a lower
// rate and the unit was told of it.
bool step_down(Link& link, Technician& technician, BlockCounts& counts) {
    technician.failure_detail(formatted("Unit sent '%s'", link.unit_reply.data()));
    if (!technician.ask_error("Unit replied with an error\nTry again at lower baud rate?")) return false;
    counts.retries = 0;
    if (send_lower_baud_command(link) != BaudCommand::sent) return false;
    const std::string rate = formatted("   Baud Rate Set to %i   ", int(link.baud_setting));
    technician.operation_title(rate);
    // The unit's block receiver starts afresh at the new rate.
    if (!unit_send_command(link, "N\r")) return false;
    log_write(rate);
    return true;
}

// The unit refused the block or did not answer in time. True when the block
// is to be sent again; false when the technician gave up (the link is closed).
bool after_refusal(Link& link, Technician& technician, const BlockRun& run, BlockCounts& counts, int got) {
    ++counts.retries;
    log_write(link.unit_reply.data());
    const std::string title = formatted("    Retry count %i    ", counts.retries);
    technician.operation_title(title);
    log_write(title);
    if (counts.retries < retries_before_asking) return true;
    // On the terrain loads the count runs on, so every further refusal asks again.
    if (run.replies == BlockReplies::ask_again ? ask_again(link, technician, got) : step_down(link, technician, counts)) return true;
    unit_close_port(link);
    return false;
}
}  // namespace

bool enter_earlier_load_mode(Link& link, Technician& technician, int mode, const uint8_t* control_block) {
    const ModeOpening opening = enter_load_mode_serial(link, technician, mode, control_block);
    if (opening.end == ModeEnd::not_answered) ask_after_mode_command(link, technician, opening);
    // The page stays open: what went wrong is the last thing on it.
    if (opening.end == ModeEnd::abandoned && !link.abort_requested)
        technician.status("The unit could not be put into its load mode.\r\n");
    return opening.end == ModeEnd::ready;
}

BlocksEnd send_earlier_blocks(Link& link, Technician& technician, const BlockRun& run, TransferProgress& progress) {
    BlockCounts counts;
    std::size_t offset = run.first;
    while (offset < run.bytes.size() && !link.abort_requested) {
        const std::size_t n = std::min(earlier_block_size, run.bytes.size() - offset);
        const BlockEnd sent =
            send_block_serial(link, 'D', run.bytes.data() + offset, n, uint32_t(offset + run.address_offset));
        if (sent != BlockEnd::sent) count_write_error(technician, counts);
        if (link.abort_requested) break;
        if (run.replies != BlockReplies::none) {
            technician.pump();
            const int got = unit_read_line(link, link.unit_reply.data(), link.unit_reply.size(), reply_limit_ms);
            if (link.abort_requested) break;
            if (got < 0) std::snprintf(link.unit_reply.data(), link.unit_reply.size(), "no reply");
            if (got < 0 || std::strncmp(link.unit_reply.data(), "OK", 2) != 0) {
                if (!after_refusal(link, technician, run, counts, got)) return BlocksEnd::stopped;
                continue;
            }
            counts.retries = 0;
        }
        offset += n;
        show_progress(technician, run, offset, progress);
    }
    if (!link.abort_requested) {
        // Unanswered blocks whose write failed are missing from what the unit holds.
        if (run.completes && (run.replies != BlockReplies::none || counts.errors == 0)) link.files_sent.push_back(*run.completes);
        return BlocksEnd::sent;
    }
    unit_close_port(link);
    return BlocksEnd::stopped;
}
