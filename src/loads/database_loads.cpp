/*
 * Runs the current-generation database loads. Each entry point works out how many bytes of free
 * space the unit needs from the parsed file state in the job, then hands that and its kind's
 * DatabaseTexts row to run_database_load. That loop checks space once, then takes the kind's file
 * steps in order: open, checksum, seal the control block, record the file in link.files_sent, save
 * the configuration before the first file only, and send. Any failure ends the page and returns
 * that path's result.
 */
#include "loads/database_loads.h"

#include <cinttypes>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "formats/byte_order.h"
#include "formats/file_pieces.h"
#include "formats/map_file.h"
#include "formats/sectioned_file.h"
#include "formats/terrain_file.h"
#include "link/commands.h"
#include "link/serial.h"
#include "loads/database_protocol.h"
#include "loads/file_body.h"
#include "output/status_shown.h"
#include "platform/files.h"
#include "platform/page_result.h"

namespace {
// Added to the terrain requirement when the job marks the terrain file as big.
constexpr uint64_t four_gib = uint64_t(1) << 32;

// Used when the checksum pass ends on Cancel: it quits the page, closes the port and gives load
// result 1.
int stop_cancelled(Link& link, Technician& technician) {
    technician.end(RESULT_QUIT);
    unit_close_port(link);
    return 1;
}

// `needed`: bytes of free space the unit must have, margin included.
int run_database_load(const Job& job, Link& link, Technician& technician, const DatabaseTexts& texts, uint64_t needed, int32_t version) {
    technician.show_transfer_line();
    if (!check_unit_space(link, technician, needed)) return offer_erase(link, technician, texts);
    TransferProgress progress{&technician};
    const std::vector<std::string>& paths = job.load.files;
    const std::span<const FileStep> steps = texts.steps();
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const FileStep& step = steps[i];
        if (!job.load.ready) return prompt_and_end(technician, texts.no_candidate);
        // A step with no matching entry in job.load.files gets no stream and takes the open_failed
        // prompt, which also keeps the later paths[i] in range.
        FilePtr stream = i < paths.size() ? open_binary(paths[i]) : nullptr;
        if (!stream) return prompt_and_end(technician, texts.open_failed);
        const int64_t length = file_size(stream.get());
        if (length < 0) return prompt_and_end(technician, texts.length_unknown);
        const Candidate& candidate = job.load.candidate;
        ControlBlock block =
            database_control_block(step.file.unit_name, candidate.first_number, uint64_t(length), version);
        if (step.integrity_shown)
            technician.status(formatted("Terrain Data File Integrity Check, %" PRIu64 " bytes\r\n", uint64_t(length)));
        // checksum_file fills checksum while reading the whole file; progress is passed only for
        // steps marked integrity_shown, so for terrain only the data file's pass is shown.
        uint32_t checksum = 0;
        const PassResult pass =
            checksum_file(link, stream.get(), uint64_t(length), checksum, step.integrity_shown ? &progress : nullptr);
        if (pass.end == PassEnd::cancelled) return stop_cancelled(link, technician);
        if (pass.end != PassEnd::done) return prompt_and_end(technician, texts.open_failed);
        seal_control_block(block, checksum);
        link.files_sent.push_back({paths[i], uint64_t(length), checksum});
        int result = 0;
        // The configuration is read and saved before the first file goes out, so a failure or
        // Cancel there stops before any control block reaches the unit.
        if (i == 0 && !database_configuration_saved(link, technician, job.backup_file, result)) return result;
        if (send_database_file(link, technician, texts, step.file, stream.get(), uint64_t(length), block, progress, result) !=
            SendEnd::accepted)
            return result;
    }
    return finish_database_load(link, technician, texts);
}

// The first term is widened to 64 bits, so the sum of the info length, data length and margin
// cannot wrap.
uint64_t sectioned_needed(const SectionedFileState& state, uint32_t margin) {
    return uint64_t(state.db_info_length) + state.db_data_length + margin;
}
}  // namespace

int load_terrain_database(Job& job, Link& link, Technician& technician) {
    const DatabaseTexts& texts = database_texts(DatabaseKind::terrain);
    const TerrainHeader& header = job.load.terrain.header;
    // For example t_data_length 1000000, t_info_length 4096 and margin 512 give needed = 1004608.
    uint64_t needed = uint64_t(header.t_data_length) + header.t_info_length + texts.margin;
    if (job.load.terrain.big_file) needed += four_gib;
    return run_database_load(job, link, technician, texts, needed, int32_t(header.t_version));
}

int load_nav_database(Job& job, Link& link, Technician& technician) {
    const DatabaseTexts& texts = database_texts(DatabaseKind::navigation);
    const MapFileState& map = job.load.map;
    // The map's data length is read big-endian from its info block at map_info_data_length_offset.
    const uint64_t needed = uint64_t(get_be32(map.map_info + map_info_data_length_offset)) + texts.margin;
    return run_database_load(job, link, technician, texts, needed, int32_t(map.map_version));
}

int load_obstacle_database(Job& job, Link& link, Technician& technician) {
    const DatabaseTexts& texts = database_texts(DatabaseKind::obstacle);
    const SectionedFileState& state = job.load.obstacle;
    return run_database_load(job, link, technician, texts, sectioned_needed(state, texts.margin), int32_t(state.db_version));
}

int load_overlay_database(Job& job, Link& link, Technician& technician) {
    const DatabaseTexts& texts = database_texts(DatabaseKind::overlay);
    const SectionedFileState& state = job.load.overlay;
    return run_database_load(job, link, technician, texts, sectioned_needed(state, texts.margin), int32_t(state.db_version));
}
