/*
 * Loads the system software as a fixed sequence of images, each described by an ImageStep table of
 * failure texts and run by image_step over one shared LoadRun. Every image follows the same
 * exchange: its header goes out as the control block in load mode, an "OK" is awaited, then the
 * body is streamed and a second "OK" is awaited. A step ends sent, skipped or stopped. Stopped
 * means the page's end is already chosen and run.result holds the value the load returns. After
 * all wanted steps, finish sends the script update command if scripts were loaded, then resets the
 * unit or asks the technician to reset it.
 */
#include "loads/software_system.h"

#include <cinttypes>
#include <optional>
#include <string>
#include <vector>

#include "formats/byte_order.h"
#include "formats/image.h"
#include "link/commands.h"
#include "link/responsive_wait.h"
#include "link/serial.h"
#include "loads/database_protocol.h"
#include "loads/file_body.h"
#include "loads/software_compatibility.h"
#include "loads/software_image_file.h"
#include "output/status_shown.h"
#include "platform/paths.h"
#include "unit/identity.h"
#include "platform/page_result.h"
#include "loads/reply_questions.h"

namespace {
// The longest wait for one reply line, which comes after the settle time that read_reply first
// gives the unit.
constexpr uint32_t reply_limit_ms = 5000;
constexpr const char* unit_error_question = "Unit replied with an error.\nTry again?";

// What one image step says and does when it fails.
struct ImageStep {
    const char* title;
    const char* size_line;           // printf format of the payload length
    const char* open_failed;         // null: a missing file skips the step
    const char* header_failed;
    const char* setup_failed;        // null: back to the setup page without a question
    const char* transfer_failed;
    // True only for the start image: its failed transfer asks with no way back, quits the program,
    // raises abort_requested and makes the load return 1.
    bool transfer_failure_ends_program;
};

const ImageStep app_step{
    .title = "System Software Load",
    .size_line = "System Software Load, %" PRIu64 " bytes\r\n",
    .open_failed = "Unable to open APP file for transmit.\nTry again?",
    .header_failed = "Unable to read APP file header segment.\nTry again?",
    .setup_failed = nullptr,
    .transfer_failed = "ERROR transmitting the data.\nTry again?",
    .transfer_failure_ends_program = false,
};
const ImageStep io_step{
    .title = "System IO Software Load",
    .size_line = "System IO Software Load, %" PRIu64 " bytes\r\n",
    .open_failed = "Unable to open IO file for transfer.\nTry again?",
    .header_failed = "Unable to read IO file header segment.\nTry again?",
    .setup_failed = "Error transmitting IO App header.\nTry again?",
    .transfer_failed = "ERROR transmitting data.\nTry again?",
    .transfer_failure_ends_program = false,
};
const ImageStep start_step{
    .title = "System Start Software Load",
    .size_line = "System Start Software Load, %" PRIu64 " bytes\r\n",
    .open_failed = "Unable to open START file for transfer.\nTry again?",
    .header_failed = "Unable to read START file header segment.\nTry again?",
    .setup_failed = "Failed to send START header block.\nTry again?",
    .transfer_failed = "ERROR transmitting data.",
    .transfer_failure_ends_program = true,
};
// Only the checksum list may be missing without a question; like the application image, a setup
// failure returns to setup silently.
const ImageStep scrc32_step{
    .title = "SCRC32 Load",
    .size_line = "SCRC32 Load, %" PRIu64 " bytes\r\n",
    .open_failed = nullptr,
    .header_failed = "Unable to read scrc32 file header segment.\nTry again?",
    .setup_failed = nullptr,
    .transfer_failed = "ERROR transmitting the data.\nTry again?",
    .transfer_failure_ends_program = false,
};
const ImageStep update_execs_step{
    .title = "Update Execs Script Load",
    .size_line = "Update Execs Script Load, %" PRIu64 " bytes\r\n",
    .open_failed = "Unable to open UPDATE_EXECS file for transfer.\nTry again?",
    .header_failed = "Unable to read UPDATE_EXECS file header segment.\nTry again?",
    .setup_failed = "Problem writing update_execs header block to unit.\nTry again?",
    .transfer_failed = "ERROR transmitting data.\nTry again?",
    .transfer_failure_ends_program = false,
};
const ImageStep update_data_step{
    .title = "Update Data Script Load",
    .size_line = "Update Data Script Load, %" PRIu64 " bytes\r\n",
    .open_failed = "Unable to open UPDATE_DATA file for transfer.\nTry again?",
    .header_failed = "Unable to read UPDATE_DATA file header segment.\nTry again?",
    .setup_failed = "Error transmitting update data header info.\nTry again?",
    .transfer_failed = "ERROR transmitting data.\nTry again?",
    .transfer_failure_ends_program = false,
};

// sent: the image went through; skipped: its file did not open and the step allows that; stopped:
// the end is chosen and run.result is the load's return value.
enum class StepEnd { sent, skipped, stopped };

// State shared by every step of one load; progress lives here so that its last shown value carries
// from one pass to the next.
struct LoadRun {
    const Job& job;
    Technician& technician;
    TransferProgress progress;
    int result = 0;  // the load's result once a step stopped
};

// Records the load's result and reports the step as stopped, so that callers can write return
// stop(run, n).
StepEnd stop(LoadRun& run, int result) {
    run.result = result;
    return StepEnd::stopped;
}

// Asks text through prompt_and_end and keeps whatever it returns as the load's result.
StepEnd prompt(LoadRun& run, const char* text) { return stop(run, prompt_and_end(run.technician, text)); }

// The technician's Cancel, found after a reply read or a size line.
bool cancelled(Link& link, LoadRun& run) {
    // Cancel quits the program rather than going back, closes the port and makes the load return
    // 1.
    if (!link.abort_requested) return false;
    run.technician.end(RESULT_QUIT);
    unit_close_port(link);
    run.result = 1;
    return true;
}

// Lets the unit settle for settle_ms, then reads one line into the link's reply buffer; the read's
// result goes to judge_reply with that buffer.
int read_reply(Link& link, uint32_t settle_ms) {
    static_cast<void>(wait_responsive(link, settle_ms));
    return unit_read_line(link, link.unit_reply.data(), link.unit_reply.size(), reply_limit_ms);
}

// Before the application image: the image must suit the unit's hardware, and
// the unit's configuration is saved.
std::optional<StepEnd> application_checks(Link& link, LoadRun& run, const LoadImageFile& image) {
    const uint32_t board = run.job.unit.unit_hardware_id;
    if (!software_suits_hardware(board, image.load_image_header.data())) {
        run.technician.failure_detail(hardware_and_software_text(board, image.load_image_header.data()));
        return prompt(run, "Incompatible Versions.\nTry again?");
    }
    // run.result is handed to the save; when it fails, the step stops with whatever run.result
    // then holds.
    if (!database_configuration_saved(link, run.technician, run.job.backup_file, run.result)) return StepEnd::stopped;
    // nullopt means both checks passed and image_step carries on.
    return std::nullopt;
}

StepEnd transfer_failed(Link& link, LoadRun& run, const ImageStep& step) {
    // The port closes before either question, so nothing more reaches the unit whatever the
    // answer.
    unit_close_port(link);
    if (!step.transfer_failure_ends_program) return prompt(run, step.transfer_failed);
    // The answer is ignored here: the page quits and the link is marked aborted.
    static_cast<void>(run.technician.ask_error(step.transfer_failed));
    run.technician.end(RESULT_QUIT);
    link.abort_requested = true;
    return stop(run, 1);
}

// One image: its header as the control block, then its payload as the body,
// each answered "OK" by the unit.
StepEnd image_step(Link& link, LoadRun& run, const ImageStep& step, const std::string& path, bool application) {
    LoadImageFile image;
    // A short header always asks; a missing file asks only when the step has an open_failed text,
    // else the step is skipped.
    switch (open_load_image_file(path, image)) {
        case ImageFileOpen::not_opened:
            return step.open_failed ? prompt(run, step.open_failed) : StepEnd::skipped;
        case ImageFileOpen::header_short: return prompt(run, step.header_failed);
        case ImageFileOpen::opened: break;
    }
    // Taken once, so the same length goes into files_sent, the size line and the body pass.
    const uint64_t length = image.payload_length();
    // Only the application image is checked against the hardware and preceded by saving the
    // configuration.
    if (application)
        if (const auto end = application_checks(link, run, image)) return *end;
    // Recorded before load mode is entered, with the payload CRC read big-endian from the header,
    // so a step that fails afterwards is still listed.
    link.files_sent.push_back({path, length, get_be32(&image.load_image_header[hdr_payload_crc])});
    const ModeOpening opening = enter_load_mode(link, run.technician, LOAD_BINARY, image.load_image_header.data());
    // A mode command the unit did not answer becomes the error question, and the load returns 0.
    if (opening.end == ModeEnd::not_answered) {
        ask_after_mode_command(link, run.technician, opening);
        return stop(run, 0);
    }
    // From the control block on the unit waits for the body.
    const auto stopped_before_body = [&link] {
        body_stopped_before_start(link);
        return StepEnd::stopped;
    };
    if (opening.end != ModeEnd::ready) {
        // Only a block actually sent needs the body stopped; a step without setup_failed goes back
        // to setup with no question.
        if (opening.block_sent) body_stopped_before_start(link);
        if (step.setup_failed) return prompt(run, step.setup_failed);
        run.technician.end(RESULT_BACK);
        return stop(run, 0);
    }
    // Settles 1000 ms before the header's answer; the body's answer gets 2000 ms.
    int got = read_reply(link, 1000);
    // Cancel is checked after this read and again after the size line, so a Cancel made while
    // waiting stops before any body byte goes out.
    if (cancelled(link, run)) return stopped_before_body();
    if (!reply_accepted(link, run.technician, link.unit_reply.data(), got, "OK", unit_error_question)) return stop(run, 0);
    run.technician.status(formatted(step.size_line, length));
    run.technician.operation_title(step.title);
    if (cancelled(link, run)) return stopped_before_body();
    // The body is the rest of the file, whatever the header says; a failed
    // write or a Cancel ends it early and the unit's reply below decides.
    const PassResult body = send_file_body(link, image.file.get(), length, run.progress);
    show_body_end(run.technician, body, length, false);
    got = read_reply(link, 2000);
    // The body has already gone out, so a Cancel here only stops the step.
    if (cancelled(link, run)) return StepEnd::stopped;
    if (!reply_accepted(link, run.technician, link.unit_reply.data(), got, "OK", unit_error_question)) return stop(run, 0);
    // The unit's error text during any piece of the body spoils the image.
    if (body.unit_error || body.end != PassEnd::done) return transfer_failed(link, run, step);
    return StepEnd::sent;
}

// "scrc32_" plus the candidate version inside the program folder; a failed join gives an empty
// path, and if that does not open the step is skipped.
std::string scrc32_path(const Job& job, const std::string& version) {
    return path_join(job.settings.program_folder, "scrc32_" + version).value_or(std::string());
}

// Returns -1 only when the reset could not be sent, before any line is shown; 0 once the page is
// set to quit and the port is closed.
int reset_unit(Link& link, LoadRun& run, int mode) {
    run.technician.operation_title("RESETTING HTAWS UNIT");
    static_cast<void>(wait_responsive(link, 3000));
    if (!unit_send_reset(link, mode)) return -1;
    run.technician.status("System software load complete\r\n");
    run.technician.status("** RESETTING HTAWS UNIT NOW!!!\r\n");
    run.technician.status("** APPLICATION WILL EXIT NOW!!!\r\n");
    static_cast<void>(wait_responsive(link, 5000));
    run.technician.end(RESULT_QUIT);
    unit_close_port(link);
    return 0;
}

int finish(Link& link, LoadRun& run, bool scripts_sent) {
    if (scripts_sent) {
        run.technician.operation_title("Updating Update Scripts");
        // Without the command the unit keeps its old scripts: not a success.
        if (!unit_send_command(link, "UP\r")) {
            unit_close_port(link);
            // The port is already closed; the load returns whatever prompt_and_end gives.
            return prompt_and_end(run.technician, "ERROR transmitting data.\nTry again?");
        }
        static_cast<void>(wait_responsive(link, 2000));
    }
    run.technician.operation_title("System Software Load Complete");
    // A reset that could not be written leaves the technician to reset the
    // unit, as when none was chosen.
    const int mode = run.job.reset_mode;
    // A mode of -1 skips the reset and goes straight to the closing lines.
    if (mode != -1 && reset_unit(link, run, mode) == 0) return 0;
    run.technician.status("System software load complete\r\n");
    run.technician.status("** When finished loading all files\r\n");
    run.technician.status("** Reset instrument to activate new system software\r\n");
    run.technician.status("** Returning to Setup Dialog momentarily.");
    static_cast<void>(wait_responsive(link, 3000));
    run.technician.end(RESULT_BACK);
    unit_close_port(link);
    return 0;
}
}  // namespace

// Stops at the first step that reports stopped and returns its result; a skipped step lets the
// next one run.
int load_system_software(Job& job, Link& link, Technician& technician) {
    LoadRun run{job, technician, TransferProgress{&technician}};
    technician.show_transfer_line();
    const std::vector<std::string>& programs = job.load.files;
    // Exactly three program files are needed, taken in order as the application, I/O and start
    // images.
    if (!job.load.ready || programs.size() != 3)
        return prompt_and_end(technician, "No Loadable Program Image.\nTry again?");
    const std::string& version = job.load.candidate.version;
    struct Planned {
        const ImageStep& step;
        std::string path;
        bool wanted;
    };
    // The array order is the sending order: the three program images, the checksum list, then each
    // update script only when present.
    const Planned plan[] = {
        {.step = app_step, .path = programs[0], .wanted = true},
        {.step = io_step, .path = programs[1], .wanted = true},
        {.step = start_step, .path = programs[2], .wanted = true},
        {.step = scrc32_step, .path = scrc32_path(job, version), .wanted = true},
        {.step = update_execs_step, .path = job.load.update_execs_path, .wanted = job.load.update_execs_present},
        {.step = update_data_step, .path = job.load.update_data_path, .wanted = job.load.update_data_present},
    };
    for (const Planned& p : plan)
        if (p.wanted && image_step(link, run, p.step, p.path, &p.step == &app_step) == StepEnd::stopped)
            return run.result;
    // Both script steps have open_failed texts and so are never skipped; reaching here with either
    // one present means it was sent and UP is due.
    return finish(link, run, job.load.update_execs_present || job.load.update_data_present);
}
