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
#include "output/report.h"
#include "output/status_shown.h"
#include "unit/configuration.h"
#include "unit/identity.h"
#include "platform/page_result.h"

namespace {
// The image holds 1024 spare bytes after its declared length.
constexpr std::size_t image_spare = 1024;

bool configuration_saved(Link& link, Page page) {
    const int read = read_configuration(link, page, job_in_hand().backup_file);
    if (link.abort_requested) {
        unit_close_port(link);
        return false;
    }
    if (read == 0) return true;
    unit_close_port(link);
    page_end(page, report_error("Problem reading configuration\nTry again?") ? RESULT_WAITING_AGAIN : RESULT_QUIT);
    return false;
}

void run_software_load(Link& link, Page page) {
    control_show(page, ID_TRANSFER_LINE, true);
    if (!configuration_saved(link, page)) return;
    const std::vector<uint8_t>& image = system_image();
    const std::span<const uint8_t> bytes(image.data(), image.size() - image_spare);
    if (!enter_earlier_load_mode(link, page, LOAD_BINARY, bytes.data())) return;
    status_show(formatted("Load system software, %d bytes\r\n", int(bytes.size())));
    show_operation_title(page, "Load System Software");
    TransferProgress progress{page};
    const BlockRun run{.bytes = bytes,
                       .first = 256,
                       .address_offset = 0,
                       .replies = BlockReplies::none,
                       .progress_base = 0,
                       .progress_total = bytes.size(),
                       .completes = RecordedFile{.path = system_image_file(),
                                                 .size = bytes.size() - std::min<std::size_t>(bytes.size(), 256),
                                                 .checksum = 0u - system_image_checksum(image).raw_register}};
    if (send_earlier_blocks(link, page, run, progress) != BlocksEnd::sent) return;
    const FlashWrite flash{.steps = flash_steps(g_unit.unit_generation, 50),
                           .limits = software_flash_limits,
                           .title = "   WAIT ... Writing to Flash   ",
                           .show_status = true,
                           .baud_each_pass = true,
                           .question = "Flash Write failed\nTry again?"};
    if (write_flash(link, page, flash) != FlashEnd::written) return;
    control_show(page, ID_SECOND_PROGRESS, false);
    control_enable(page, ID_SECOND_PROGRESS, false);
    status_show("System software load complete\r\n");
    status_show("** When finished loading all files\r\n");
    status_show("** Reset instrument to activate new system software\r\n");
    show_operation_title(page, "System Software Load Complete");
    unit_close_port(link);
}
}  // namespace

int load_system_software_serial(Page page, Link& link) {
    run_software_load(link, page);
    // The image is read again from the file for the next load.
    system_image_reset();
    return 1;
}
