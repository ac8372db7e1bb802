/*
 * Loads software images into the unit one after another, each by the same steps. run_image_load
 * checks that the job offers enough files and calls send_image for each. send_image saves the
 * unit's configuration and opens a fresh staging file. It puts the unit in binary load mode with
 * the image header, sends the payload as 'D' blocks, and sends the baud command. It then closes
 * the staging file, and send_staged passes that file through the link and listens for errors. Any
 * failure ends at once with ImageEnd::stopped, and run_image_load returns 1 either way.
 */
#include "loads/image_loads.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "formats/byte_order.h"
#include "formats/image.h"
#include "link/commands.h"
#include "loads/reply_questions.h"
#include "link/responsive_wait.h"
#include "link/serial.h"
#include "link/staging.h"
#include "loads/file_body.h"
#include "loads/software_image_file.h"
#include "output/status_shown.h"
#include "platform/files.h"
#include "unit/configuration.h"
#include "platform/page_result.h"

namespace {
// A relative name, so it lives in the current directory; staging_failure resolves it to an
// absolute path only for the message.
constexpr const char* staging_name = "temp.dat";
// Payload block size: a 2500-byte payload goes out as blocks of 1024, 1024 and 452 bytes at
// offsets 0, 1024 and 2048.
constexpr std::size_t image_block_bytes = 1024;
constexpr uint32_t image_settle_ms = 2000;
// Used only for the last image of a load with more than one image, instead of image_settle_ms.
constexpr uint32_t last_os_image_settle_ms = 4000;

// The image count and the texts of one kind of load; images is how many of job.load.files are
// sent, taken in order from the first.
struct ImageLoad {
    std::size_t images;
    const char* no_candidate;
    const char* open_failed;
    const char* header_failed;
    const char* size_line;
    const char* title;
    const char* complete_line;
    const char* complete_title;
};

constexpr ImageLoad os_load{
    .images = 3,
    .no_candidate = "No Loadable OS Image file.",
    .open_failed = "Unable to open Update script file for transfer.",
    .header_failed = "Unable to read OS Image file header segment.",
    .size_line = "Load OS Image file, %u bytes\r\n",
    .title = "Load OS Image file",
    .complete_line = "System OS Image file load complete\r\n",
    .complete_title = "System OS Image file Load Complete",
};

constexpr ImageLoad boot_load{
    .images = 1,
    .no_candidate = "No Loadable Boot image.",
    .open_failed = "Unable to open Boot image file for transfer.",
    .header_failed = "Unable to read Boot image file header segment.",
    .size_line = "Load Boot image, %u bytes\r\n",
    .title = "Load Boot image",
    .complete_line = "System Boot image load complete\r\n",
    .complete_title = "System Boot image Load Complete",
};

// The staging stream is never left open past one image.
struct StagingGuard {
    Link& link;
    // Runs on every return from send_image once the guard exists, the failure returns included.
    ~StagingGuard() { staging_close(link); }
};

enum class ImageEnd { sent, stopped };

// Ends the page with the given result and reports stopped, so every caller up the chain returns at
// once.
ImageEnd end_page(Technician& technician, PageResult result) {
    technician.end(result);
    return ImageEnd::stopped;
}

// The unit's verdict on an image it did not take, or a transfer that did not
// reach it: the program ends.
ImageEnd fail_transfer(Link& link, Technician& technician, const std::string& text = "ERROR transmitting data.") {
    static_cast<void>(technician.ask_error(text));
    // Whatever the technician answers, the page ends with RESULT_QUIT.
    technician.end(RESULT_QUIT);
    link.abort_requested = true;
    return ImageEnd::stopped;
}

ImageEnd cancelled(Link& link) {
    // Only the port is closed here; the page is not ended.
    unit_close_port(link);
    return ImageEnd::stopped;
}

// Builds a message such as "Unable to reopen the staging file '<absolute path>': <system text for
// error>", falling back to the bare name when the path cannot be resolved.
std::string staging_failure(const char* doing, int error) {
    std::error_code ec;
    std::filesystem::path path = std::filesystem::absolute(staging_name, ec);
    if (ec) path = staging_name;
    return "Unable to " + std::string(doing) + " the staging file '" + path.string() + "': " +
           std::error_code(error, std::generic_category()).message();
}

// Takes everything the unit has sent and nobody read, so that none of it can
// later pass for the answer to another command; true when it reports an error.
bool waiting_text_has_error(Link& link) {
    UnitTextWatch watch;
    // A zero wait returns a negative value as soon as no byte is waiting, so this drains only what
    // has already arrived.
    for (int c; (c = unit_get_byte_within(link, 0)) >= 0;) {
        const char byte = char(c);
        // Bytes are fed one at a time into a single watch, so an "ERR" that arrives in separate
        // reads is still caught.
        watch.add(std::string_view(&byte, 1));
    }
    return watch.seen();
}

ImageEnd configuration_saved(Link& link, Technician& technician, const std::string& backup_file) {
    // The backup is read again before every image, ahead of any staging or mode command.
    const int read = read_configuration(link, technician, backup_file);
    if (link.abort_requested) return cancelled(link);
    if (read == 0) return ImageEnd::sent;
    unit_close_port(link);
    // The port is closed before asking; "yes" ends the page with RESULT_WAITING_AGAIN and "no"
    // with RESULT_QUIT.
    return end_page(technician, technician.ask_error("Problem reading configuration\nTry again?") ? RESULT_WAITING_AGAIN : RESULT_QUIT);
}

// The payload as 'D' blocks at their payload offsets, the progress moving with
// them. A short read or a block that did not go out fails the image (the unit
// would hold a payload with a hole in it), and so does an error the unit
// reports while a block is written.
ImageEnd send_payload(Link& link, Technician& technician, std::FILE* file, uint32_t length, TransferProgress& progress) {
    std::array<uint8_t, image_block_bytes> block;
    uint32_t sent = 0;
    while (sent < length && !link.abort_requested) {
        progress.show("Transferring", sent, length);
        // The last block is cut to what remains of length; the file is read sequentially, so its
        // position must already be at the payload.
        const std::size_t n = std::min<std::size_t>(block.size(), length - sent);
        if (std::fread(block.data(), 1, n, file) != n) return fail_transfer(link, technician);
        // sent doubles as the block's payload offset.
        if (send_block(link, 'D', block.data(), n, sent) != BlockEnd::sent) {
            // A Cancel during the write leaves the loop, so the function closes the port instead
            // of reporting an error.
            if (link.abort_requested) break;
            // The first failed block ends the image, so the count is one.
            technician.operation_title("    Write error count 1    ");
            return fail_transfer(link, technician);
        }
        // Each block's reply is checked before the next one is read.
        if (!reply_has_no_error(link)) return fail_transfer(link, technician);
        sent += uint32_t(n);
    }
    if (link.abort_requested) return cancelled(link);
    // Shows the final count, sent equal to length, once the loop ends without a Cancel.
    progress.show("Transferring", sent, length);
    return ImageEnd::sent;
}

// The staging file written for this image, passed through the link with the
// block delay after every piece; stops at the unit's "ERR".
ImageEnd send_staged(Link& link, Technician& technician, TransferProgress& progress, const Job& job,
                     uint32_t settle_ms) {
    // errno is cleared so that the open's own error code reaches the message; file_size gives
    // none, so EIO stands in for its failure.
    errno = 0;
    FilePtr staged = open_binary(staging_name);
    if (!staged) return fail_transfer(link, technician, staging_failure("reopen", errno));
    const int64_t size = file_size(staged.get());
    if (size < 0) return fail_transfer(link, technician, staging_failure("read", EIO));
    const PassResult pass =
        send_file_body(link, staged.get(), uint64_t(size), progress, BodyPacing{uint32_t(std::max(job.settings.block_delay, 0)), true});
    staged.reset();
    if (pass.end == PassEnd::cancelled) return cancelled(link);
    // An "ERR" seen in the unit's text fails the image even if every byte went out.
    if (pass.end != PassEnd::done || pass.unit_error) return fail_transfer(link, technician);
    if (!wait_responsive(link, settle_ms)) return cancelled(link);
    // Kept as its own statement so the drain always happens, even when the reply check below fails
    // and the condition would stop short.
    const bool late_error = waiting_text_has_error(link);
    if (!reply_has_no_error(link) || late_error) return fail_transfer(link, technician);
    return ImageEnd::sent;
}

ImageEnd send_image(Link& link, Technician& technician, const Job& job, const ImageLoad& load, const std::string& path,
                    uint32_t settle_ms, TransferProgress& progress) {
    LoadImageFile image;
    if (const ImageFileOpen opened = open_load_image_file(path, image); opened != ImageFileOpen::opened) {
        // not_opened gets the open text; any other failure gets the header text.
        static_cast<void>(technician.ask_error(opened == ImageFileOpen::not_opened ? load.open_failed : load.header_failed));
        return end_page(technician, RESULT_QUIT);
    }
    std::array<uint8_t, load_image_header_size>& header = image.load_image_header;
    const uint32_t length = image.payload_length();
    if (configuration_saved(link, technician, job.backup_file) != ImageEnd::sent) return ImageEnd::stopped;

    // A fresh staging file for every image: an older "temp.dat" is never sent.
    StagingGuard staging{link};
    errno = 0;
    if (!staging_open_file(link, staging_name)) {
        const int error = errno;
        status_note("Failed to open '%s' for writing\n", staging_name);
        return fail_transfer(link, technician, staging_failure("create", error));
    }
    // Records the header's checksum as it stands in the file, before it is changed below.
    link.files_sent.push_back({path, length, get_be32(&header[hdr_payload_crc])});
    // The unit takes the payload's raw checksum register: the negated final value.
    put_be32(&header[hdr_payload_crc], 0u - get_be32(&header[hdr_payload_crc]));
    const ModeOpening opening = enter_load_mode(link, technician, LOAD_BINARY, header.data());
    // Only a mode command that went unanswered is followed by a question to the technician; any
    // end other than ready stops the image.
    if (opening.end == ModeEnd::not_answered) ask_after_mode_command(link, technician, opening);
    if (opening.end != ModeEnd::ready) return ImageEnd::stopped;
    // Text the unit sent while entering load mode is consumed here, so it cannot pass for a
    // block's reply.
    if (waiting_text_has_error(link)) return fail_transfer(link, technician);

    technician.status(formatted(load.size_line, unsigned(length)));
    technician.operation_title(load.title);
    // The image file is read from where open_load_image_file left it.
    if (send_payload(link, technician, image.file.get(), length, progress) != ImageEnd::sent) return ImageEnd::stopped;
    image.file.reset();

    if (send_baud_command(link, 115200) != BaudCommand::sent) return fail_transfer(link, technician);
    // The staging file is closed before send_staged reopens it by name and sends it.
    staging_close(link);
    return send_staged(link, technician, progress, job, settle_ms);
}

int run_image_load(const Job& job, Link& link, Technician& technician, const ImageLoad& load) {
    technician.show_transfer_line();
    const std::vector<std::string>& paths = job.load.files;
    // Paths beyond load.images are ignored; fewer paths, or a load that is not ready, stops before
    // the port is used.
    if (!job.load.ready || paths.size() < load.images) {
        static_cast<void>(technician.ask_error(load.no_candidate));
        technician.end(RESULT_QUIT);
        return 1;
    }
    TransferProgress progress{&technician};
    for (std::size_t i = 0; i < load.images; ++i) {
        // Only an OS load can have a last image: with three images, index 2 settles for 4000 ms,
        // and the single boot image always gets 2000 ms.
        const bool last_os_image = load.images > 1 && i + 1 == load.images;
        const uint32_t settle_ms = last_os_image ? last_os_image_settle_ms : image_settle_ms;
        if (send_image(link, technician, job, load, paths[i], settle_ms, progress) != ImageEnd::sent) return 1;
    }
    technician.status(load.complete_line);
    technician.status("** When finished loading all files\r\n");
    technician.status("** Reset instrument to activate new system software\r\n");
    technician.operation_title(load.complete_title);
    // Only the port is closed, so the page stays open with the completion lines.
    unit_close_port(link);
    return 1;
}
}  // namespace

// The two loads differ only in the table they pass.
int load_os_image(Job& job, Link& link, Technician& technician) { return run_image_load(job, link, technician, os_load); }

int load_boot_image(Job& job, Link& link, Technician& technician) { return run_image_load(job, link, technician, boot_load); }
