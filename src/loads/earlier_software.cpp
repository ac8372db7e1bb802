/*
 * Loads system software into an earlier-generation unit. The unit's configuration is first read
 * into the job's backup file. The ".hex" image, less its spare tail, then opens the binary load
 * mode with its own start as the control block. The rest goes out in blocks the unit does not
 * answer, and the unit writes its flash with the speed set before each pass. Any failure ends the
 * run there, and the image is freed afterwards in every case.
 */
#include <algorithm>
#include <span>
#include <vector>

#include "catalogue/job.h"
#include "catalogue/system_file_reader.h"
#include "link/commands.h"
#include "link/serial.h"
#include "loads/earlier_blocks.h"
#include "loads/earlier_flash.h"
#include "loads/earlier_loads.h"
#include "output/status_shown.h"
#include "unit/configuration.h"
#include "unit/identity.h"
#include "platform/page_result.h"

namespace {
// The image holds 1024 spare bytes after its declared length.
constexpr std::size_t image_spare = 1024;

bool configuration_saved(const Job& job, Link& link, Technician& technician) {
    const int read = read_configuration(link, technician, job.backup_file);
    // An abort closes the link and ends without the question.
    if (link.abort_requested) {
        unit_close_port(link);
        return false;
    }
    if (read == 0) return true;
    unit_close_port(link);
    // read_configuration returns 0 on success. Otherwise the link is closed and the technician
    // chooses between waiting again and quitting.
    technician.end(technician.ask_error("Problem reading configuration\nTry again?") ? RESULT_WAITING_AGAIN : RESULT_QUIT);
    return false;
}

void run_software_load(const Job& job, Link& link, Technician& technician) {
    technician.show_transfer_line();
    if (!configuration_saved(job, link, technician)) return;
    const std::vector<uint8_t>& image = job.load.earlier.system_image;
    // The image must hold at least its 1024 spare bytes; a 5120-byte image gives 4096 bytes here.
    const std::span<const uint8_t> bytes(image.data(), image.size() - image_spare);
    if (!enter_earlier_load_mode(link, technician, LOAD_BINARY, bytes.data())) return;
    technician.status(formatted("Load system software, %d bytes\r\n", int(bytes.size())));
    technician.operation_title("Load System Software");
    TransferProgress progress{&technician};
    // The first 256 bytes went out as the control block, so blocks start at image offset 256 and
    // each address equals its offset. With 4096 bytes that is 3840 bytes in four blocks, the last
    // one 768 bytes long, and 3840 is the recorded size. The file is recorded only when no block
    // write failed.
    const BlockRun run{.bytes = bytes,
                       .first = 256,
                       .address_offset = 0,
                       .replies = BlockReplies::none,
                       .progress_base = 0,
                       .progress_total = bytes.size(),
                       .completes = RecordedFile{.path = job.load.earlier.system_file,
                                                 .size = bytes.size() - std::min<std::size_t>(bytes.size(), 256),
                                                 .checksum = 0u - system_image_checksum(image).raw_register}};
    if (send_earlier_blocks(link, technician, run, progress) != BlocksEnd::sent) return;
    // On a generation-1 unit the wait is 50 steps of 200 ms, which is 10 seconds.
    const FlashWrite flash{.steps = flash_steps(job.unit.unit_generation, 50),
                           .limits = software_flash_limits,
                           .title = "   WAIT ... Writing to Flash   ",
                           .show_status = true,
                           .baud_each_pass = true,
                           .question = "Flash Write failed\nTry again?"};
    if (write_flash(link, technician, flash) != FlashEnd::written) return;
    technician.flash_bar_shown(false);
    technician.status("System software load complete\r\n");
    technician.status("** When finished loading all files\r\n");
    technician.status("** Reset instrument to activate new system software\r\n");
    technician.operation_title("System Software Load Complete");
    unit_close_port(link);
}
}  // namespace

int load_system_software_serial(Job& job, Link& link, Technician& technician) {
    run_software_load(job, link, technician);
    // The image is read again from the file for the next load.
    job.load.earlier.system_image = {};
    return 1;
}
