/*
 * Loads airport data into an earlier-generation unit. The map info section becomes the control
 * block that opens the airport load mode, after it is shifted to the unit's airport base and given
 * a new checksum. The data then goes out in blocks the unit answers, the link is set to full
 * speed, and the unit writes its flash. Any step that fails ends the run there, and
 * load_airport_serial frees the data afterwards in every case.
 */
#include <array>
#include <cstring>
#include <span>

#include "catalogue/earlier_generation_files.h"
#include "formats/byte_order.h"
#include "formats/crc.h"
#include "formats/map_file.h"
#include "link/commands.h"
#include "link/serial.h"
#include "loads/earlier_blocks.h"
#include "loads/earlier_flash.h"
#include "loads/earlier_inputs.h"
#include "loads/earlier_loads.h"
#include "output/status_shown.h"
#include "unit/identity.h"

namespace {
// Nine offsets lie 8 bytes apart from byte 0, and only the first four bytes of each entry are
// shifted.
constexpr int offsets_in_block = 9;

// The map info section is built for address 0; the unit takes the airport
// data at its relocation base B + 256. A block whose first offset already
// lies there was relocated before and keeps its stored checksum.
std::array<uint8_t, map_info_size> relocated_control_block(const MapFileState& map, uint32_t base) {
    std::array<uint8_t, map_info_size> block;
    std::memcpy(block.data(), map.map_info, block.size());
    const uint32_t shift = base + 256;
    // Only the first offset is tested. With a base of 0x1000 the shift is 0x1100, so a first
    // offset of 0x1100 or more returns the block untouched.
    if (get_be32(block.data()) >= shift) return block;
    // With that base an offset of 0x20 becomes 0x1120.
    for (int i = 0; i < offsets_in_block; ++i) put_be32(&block[8 * i], get_be32(&block[8 * i]) + shift);
    uint32_t reg;
    crc_begin(reg);
    // The checksum covers bytes 0 to 251 and is stored big-endian in bytes 252 to 255.
    crc_add_bytes(reg, block.data(), 252);
    put_be32(&block[252], reg);
    return block;
}

void run_airport_load(const Job& job, Link& link, Technician& technician) {
    technician.show_transfer_line();
    const auto block = relocated_control_block(job.load.map, p_table_word(job.unit, P_AIRPORT_BASE));
    if (!enter_earlier_load_mode(link, technician, LOAD_AIRPORT, block.data())) return;
    const EarlierInputs& inputs = job.load.earlier;
    const std::span<const uint8_t> data(inputs.airport_data.get(), std::size_t(inputs.airport_size));
    technician.status(formatted("Load airport data, %d bytes\r\n", int(data.size())));
    technician.operation_title("Load Airport Data");
    TransferProgress progress{&technician};
    // Block addresses start at 256, matching the control block's shift. After ten refused blocks
    // in a row the technician is offered a lower baud rate. The record's checksum is the block's
    // data CRC word, negated modulo 2^32.
    const BlockRun run{.bytes = data,
                       .first = 0,
                       .address_offset = 256,
                       .replies = BlockReplies::lower_baud,
                       .progress_base = 0,
                       .progress_total = data.size(),
                       .completes = RecordedFile{inputs.airport_file, data.size(),
                                                 0u - get_be32(&block[map_info_data_crc_offset])}};
    // A stopped transfer has already closed the link.
    if (send_earlier_blocks(link, technician, run, progress) != BlocksEnd::sent) return;
    // A link that is gone fails the flash command that follows.
    static_cast<void>(send_baud_command(link, 115200));
    // On a generation-1 unit the wait is 60 steps of 200 ms, which is 12 seconds; other
    // generations wait none.
    const FlashWrite flash{.steps = flash_steps(job.unit.unit_generation, 60),
                           .limits = database_flash_limits,
                           .title = "    WAIT ... Writing to Flash    ",
                           .show_status = true,
                           .baud_each_pass = false,
                           .question = "Burn flash failed\nTry again?"};
    if (write_flash(link, technician, flash) != FlashEnd::written) return;
    technician.flash_bar_shown(false);
    technician.status("Load airport data complete\r\n");
    technician.status("** When finished loading all files\r\n");
    technician.status("** Reset instrument to activate new airport data\r\n");
    technician.operation_title("Load Airport Data Complete");
    unit_close_port(link);
}
}  // namespace

int load_airport_serial(Job& job, Link& link, Technician& technician) {
    if (earlier_load_can_start(job, link, technician, LF_AIRPORT)) run_airport_load(job, link, technician);
    // The data is read again from the file for the next load.
    job.load.earlier.airport_data.reset();
    job.load.earlier.airport_size = 0;
    return 1;
}
