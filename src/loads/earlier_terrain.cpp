#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <new>
#include <span>
#include <string>
#include <vector>

#include "catalogue/earlier_generation_files.h"
#include "formats/crc.h"
#include "formats/file_pieces.h"
#include "link/commands.h"
#include "link/responsive_wait.h"
#include "link/serial.h"
#include "loads/earlier_blocks.h"
#include "loads/earlier_flash.h"
#include "loads/earlier_inputs.h"
#include "loads/earlier_loads.h"
#include "output/log.h"
#include "output/status.h"
#include "output/status_shown.h"
#include "platform/files.h"
#include "platform/window.h"
#include "unit/identity.h"
#include "platform/page_result.h"

namespace {
constexpr int64_t data_chunk_size = 2097152;
constexpr uint32_t size_reply_limit_ms = 2050;
constexpr uint32_t speed_reply_limit_ms = 1000;
constexpr uint32_t closing_pause_ms = 3000;
constexpr std::size_t control_block_bytes = 256;

struct Phase {
    bool data;
    const std::string& path;
    const char* size_command;
    const char* opening;
    int flash_write_steps;  // for the unit's generation
};

// File and memory errors: a box of their own and the log; the load returns -1.
int error_box(Technician& technician, const std::string& text, const char* caption) {
    log_write(text);
    technician.tell(text, caption, BoxIcon::error);
    return -1;
}

// The error number of the system call that just failed.
int system_error_number() { return errno != 0 ? errno : EIO; }

// `number`: the system's error number, 0 for a file that ends too soon.
int file_error(Technician& technician, const char* caption, int number, const std::string& path, int step) {
    return error_box(technician, file_error_text(number, path, step, false), caption);
}

// "OK" to the chunk size, or the unit's answer shown in a box.
bool size_accepted(Link& link, Technician& technician, int64_t chunk, const char* command) {
    status_note("Sending terrain transfer size = %" PRId64 " bytes\r\n", chunk);
    char* reply = link.unit_reply.data();
    const std::size_t size = link.unit_reply.size();
    int got = -1;
    if (unit_send_command(link, command, unsigned(chunk))) got = unit_read_line(link, reply, size, size_reply_limit_ms);
    if (got >= 0 && std::strncmp(reply, "OK", 2) == 0) return true;
    if (got < 0) std::snprintf(reply, size, "no reply");
    error_box(technician, reply, "Can't send size");
    return false;
}

// Before its flash write the unit is set to full speed; anything but an
// empty answer or "OK" means it is not ready to write.
bool speed_set(Link& link, Technician& technician) {
    char* reply = link.unit_reply.data();
    const bool sent = send_baud_command(link, 115200) == BaudCommand::sent && unit_send_command(link, "\r\n");
    const int got = sent ? unit_read_line(link, reply, link.unit_reply.size(), speed_reply_limit_ms) : -1;
    if (got <= 0 || std::strncmp(reply, "OK", 2) == 0) return true;
    status_note("Unit sent '%s'\r\n", reply);
    unit_close_port(link);
    technician.end(RESULT_QUIT);
    return false;
}

// One chunk: its own load mode, blocks and flash write. True when the unit
// has written it.
bool send_chunk(Link& link, Technician& technician, const Phase& phase, std::span<const uint8_t> chunk, const BlockRun& run,
                TransferProgress& progress) {
    // The chunk's control block is the first 256 bytes of the chunk buffer
    // itself: the files define no block of their own for this load.
    if (!enter_earlier_load_mode(link, technician, LOAD_TERRAIN, chunk.data())) return false;
    status_note("Terrain send, bytes %" PRIu64 " to %" PRIu64 " ...\r\n", run.progress_base,
                run.progress_base + std::min<uint64_t>(chunk.size(), run.progress_total - run.progress_base) - 1);
    if (send_earlier_blocks(link, technician, run, progress) != BlocksEnd::sent) return false;
    if (!speed_set(link, technician)) return false;
    const FlashWrite flash{.steps = phase.flash_write_steps,
                           .limits = database_flash_limits,
                           .title = "    WAIT ... Writing to Flash    ",
                           .show_status = false,
                           .baud_each_pass = false,
                           .question = "Burn flash failed\nTry again?"};
    return write_flash(link, technician, flash) == FlashEnd::written;
}

int send_file(Link& link, Technician& technician, const Phase& phase, std::FILE* file, int64_t length) {
    const int64_t chunk_size = phase.data ? std::min(length, data_chunk_size) : length;
    std::vector<uint8_t> buffer;
    try {
        // Never shorter than the control block taken from its start.
        buffer.resize(std::max<std::size_t>(std::size_t(chunk_size), control_block_bytes));
    } catch (const std::bad_alloc&) {
        return error_box(technician, formatted("Could not allocate %" PRId64 " bytes. for terrain data", chunk_size), "Error");
    }
    if (!size_accepted(link, technician, chunk_size, phase.size_command)) return 1;
    technician.status(formatted("%s, %" PRId64 " bytes\r\n", phase.opening, length));
    const std::span<const uint8_t> chunk(buffer.data(), std::size_t(chunk_size));
    TransferProgress progress{&technician};
    // The unit is handed no checksum of the file: the record gets the load
    // checksum of the bytes read for sending.
    uint32_t reg;
    crc_begin(reg);
    for (int64_t done = 0; done < length; done += chunk_size) {
        std::fill(buffer.begin(), buffer.end(), uint8_t{0});
        const std::size_t wanted = std::size_t(std::min(length - done, chunk_size));
        if (std::fread(buffer.data(), 1, wanted, file) != wanted)
            return file_error(technician, "Read Error", read_error_number(file, errno), phase.path, 3);
        crc_add_span(reg, buffer.data(), wanted);
        const bool last = length - done <= chunk_size;
        const BlockRun run{.bytes = chunk,
                           .first = 0,
                           .address_offset = 256,
                           .replies = BlockReplies::ask_again,
                           .progress_base = uint64_t(done),
                           .progress_total = uint64_t(length),
                           .completes = last ? RecordedFile{phase.path, uint64_t(length), crc_end(reg)}
                                             : std::optional<RecordedFile>()};
        if (!send_chunk(link, technician, phase, chunk, run, progress)) return 1;
        technician.flash_bar_shown(false);
        technician.operation_title("    Load Terrain Data    ");
    }
    return 0;
}

int load_terrain_phase(Link& link, Technician& technician, const Phase& phase) {
    technician.show_transfer_line();
    technician.operation_title("    Load Terrain Data    ");
    std::FILE* file = std::fopen(phase.path.c_str(), "rb");
    if (!file) return file_error(technician, "Open Error", system_error_number(), phase.path, 1);
    const int64_t length = file_size(file);
    int result = -1;
    if (length < 0) {
        result = file_error(technician, "Seek Error", system_error_number(), phase.path, 2);
    } else if (length == 0) {
        // An empty file has nothing for the unit to write; a load of it would
        // report a completion with nothing sent.
        result = error_box(technician, formatted("File %s is empty", phase.path.c_str()), "Read Error");
    } else {
        result = send_file(link, technician, phase, file, length);
    }
    std::fclose(file);
    return result;
}
}  // namespace

int load_terrain_serial_header(Job& job, Link& link, Technician& technician) {
    if (!earlier_load_can_start(job, link, technician, LF_TERRAIN)) return 1;
    const int result = load_terrain_phase(link, technician, {.data = false,
                                                 .path = job.load.earlier.terrain_header_file,
                                                 .size_command = "ZH %X\r\n",
                                                 .opening = "Load terrain header",
                                                 .flash_write_steps = flash_steps(job.unit.unit_generation, 8)});
    if (result != 0) return result;
    technician.status("Load terrain header complete\r\n");
    unit_close_port(link);
    return 0;
}

int load_terrain_serial_data(Job& job, Link& link, Technician& technician) {
    if (!earlier_load_can_start(job, link, technician, LF_TERRAIN_DATA)) return 1;
    const int result = load_terrain_phase(link, technician, {.data = true,
                                                 .path = job.load.earlier.terrain_data_file,
                                                 .size_command = "ZT %X\r\n",
                                                 .opening = "Load terrain data",
                                                 .flash_write_steps = flash_steps(job.unit.unit_generation, 50)});
    if (result != 0) return result;
    technician.status("Load terrain data complete\r\n");
    technician.status("** When finished loading all files\r\n");
    technician.status("** Reset instrument to activate new terrain data.\r\n");
    technician.status("** Returning to Setup Dialog momentarily.\r\n");
    technician.operation_title("Load Terrain Data Complete");
    unit_close_port(link);
    // The technician reads the closing lines; a page command ends the page sooner.
    if (wait_responsive(link, closing_pause_ms)) technician.end(RESULT_BACK);
    return 0;
}
