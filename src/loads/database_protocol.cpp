/*
 * Shared steps of the four database loads, each exchanging command and reply lines with the unit
 * through link.unit_reply. A load asks DF for free space and, when short, goes through
 * offer_erase, which can delete that database and reset the unit. Each file is described by a
 * 256-byte control block, built by database_control_block and finished by seal_control_block once
 * the file checksum is known. send_database_file then sends the block in load mode followed by the
 * body, and the unit's OK after the body accepts the file.
 */
#include "loads/database_protocol.h"

#include <algorithm>
#include <cctype>
#include <cinttypes>
#include <cstring>

#include "formats/byte_order.h"
#include "formats/crc.h"
#include "link/commands.h"
#include "link/responsive_wait.h"
#include "link/serial.h"
#include "loads/erase_dialog.h"
#include "loads/file_body.h"
#include "output/status_shown.h"
#include "platform/files.h"
#include "unit/configuration.h"
#include "platform/page_result.h"
#include "loads/reply_questions.h"

namespace {
constexpr uint64_t space_reserve = 0xA00000;
constexpr uint32_t command_settle_ms = 1500;
constexpr uint32_t reply_limit_ms = 5000;
constexpr const char* returning_to_setup = "Returning to Setup Dialog\r\n";

int end_page(Technician& technician, PageResult page_result, int load_result) {
    technician.end(page_result);
    return load_result;
}

// The technician's Cancel while the unit was being waited for.
bool cancelled(Link& link, Technician& technician, int& result) {
    // abort_requested is the Cancel signal: when it is set, this ends the page with RESULT_QUIT,
    // closes the port, sets result to 1 and returns true.
    if (!link.abort_requested) return false;
    technician.end(RESULT_QUIT);
    unit_close_port(link);
    result = 1;
    return true;
}

// Waits settle_ms while staying responsive, then reads one line into link.unit_reply within
// limit_ms; it returns unit_read_line's count, below zero when no line came.
int read_reply(Link& link, uint32_t settle_ms, uint32_t limit_ms) {
    static_cast<void>(wait_responsive(link, settle_ms));
    return unit_read_line(link, link.unit_reply.data(), link.unit_reply.size(), limit_ms);
}
}  // namespace

// Reads only the first eight characters as a hex number, most significant digit first; fewer than
// eight or any non-hex digit gives nullopt. For example "0000A01F" gives 40991.
std::optional<uint32_t> parse_hex8(std::string_view text) {
    if (text.size() < 8) return std::nullopt;
    uint32_t value = 0;
    for (const char c : text.substr(0, 8)) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
        const int digit = std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : std::tolower(c) - 'a' + 10;
        value = value << 4 | uint32_t(digit);
    }
    return value;
}

std::optional<DfReply> parse_df_reply(std::string_view line) {
    // Expects "OK : " and then three eight-digit hex fields at offsets 5, 14 and 23, with one
    // separator character after each; 31 (23 + 8) is the shortest length that holds all three.
    if (line.size() < 31 || line.substr(0, 5) != "OK : ") return std::nullopt;
    const auto a = parse_hex8(line.substr(5));
    const auto b = parse_hex8(line.substr(14));
    const auto c = parse_hex8(line.substr(23));
    if (!a || !b || !c) return std::nullopt;
    return DfReply{*a, *b, *c};
}

bool check_unit_space(Link& link, Technician& technician, uint64_t needed) {
    if (!unit_send_command(link, "DF\r")) return false;
    const int got = read_reply(link, command_settle_ms, reply_limit_ms);
    // The erase offer that follows says only that there is no room: the line
    // before it says why the unit is taken to have none.
    if (got < 0) {
        technician.failure_detail("The unit did not answer \"DF\" (its free space).");
        return false;
    }
    const auto reply = parse_df_reply(std::string_view(link.unit_reply.data(), std::size_t(got)));
    if (!reply) {
        technician.failure_detail(
            formatted("Unit sent '%s' to \"DF\" (its free space).", link.unit_reply.data()));
        return false;
    }
    // Both sides fit in 64 bits: A × C is below 2^64, needed below 2^34.
    const uint64_t free_bytes = uint64_t(reply->a) * reply->c;
    // Strictly greater: with needed 1000000, the free space must exceed 11485760 (1000000 +
    // 10485760).
    if (free_bytes > needed + space_reserve) return true;
    technician.failure_detail(formatted("The unit has %" PRIu64 " bytes free; the load needs more than %" PRIu64 ".",
                                         free_bytes, needed + space_reserve));
    return false;
}

bool delete_unit_database(Link& link, int delete_number) {
    if (!unit_send_command(link, "DDB %d\r", delete_number)) return false;
    const int got = read_reply(link, command_settle_ms, reply_limit_ms);
    // Only a reply line starting with "OK : " counts as a deleted database; a shorter reply or no
    // reply counts as a failure.
    return got >= 5 && std::strncmp(link.unit_reply.data(), "OK : ", 5) == 0;
}

int offer_erase(Link& link, Technician& technician, const DatabaseTexts& texts) {
    // A negative reset_mode means the technician declined. Declining or a failed delete returns to
    // setup with result 0; after a delete went out, the load always quits with 1, whether or not
    // the reset was written.
    const int reset_mode = technician.offer_erase(texts.kind);
    if (reset_mode < 0) {
        technician.status(texts.cancelled);
        technician.status(returning_to_setup);
        static_cast<void>(wait_responsive(link, 3000));
        return end_page(technician, RESULT_BACK, 0);
    }
    if (!delete_unit_database(link, texts.delete_number)) {
        technician.status(texts.delete_failed);
        technician.status(returning_to_setup);
        static_cast<void>(wait_responsive(link, 3000));
        return end_page(technician, RESULT_BACK, 0);
    }
    technician.status(texts.erase_sent);
    technician.status("HTAWS UNIT WILL RESET NOW AND UPLOADER WILL EXIT!!!\r\n");
    static_cast<void>(wait_responsive(link, 3000));
    // A reset that cannot be written leaves the unit as it is; the program ends
    // either way.
    static_cast<void>(unit_send_reset(link, reset_mode));
    static_cast<void>(wait_responsive(link, 2000));
    return end_page(technician, RESULT_QUIT, 1);
}

// All fields are big-endian in a zeroed block: words 1 and 2 at offsets 0 and 4, the unit name at
// 8 and the candidate name at 40 (at most 31 characters each, so a zero byte always ends them), 8
// at 72, the low 32 bits of the length at 80, the version as thousands and remainder at 84 and 86
// (12345 gives 12 and 345), and all ones at 92.
ControlBlock database_control_block(const char* unit_name, const std::string& candidate_name, uint64_t length,
                                    int32_t version) {
    ControlBlock block{};
    put_be32(&block[0], 1);
    put_be32(&block[4], 2);
    std::strncpy(reinterpret_cast<char*>(&block[8]), unit_name, 31);
    std::memcpy(&block[40], candidate_name.data(), std::min<std::size_t>(candidate_name.size(), 31));
    put_be32(&block[72], 8);
    put_be32(&block[80], uint32_t(length));
    put_be16(&block[84], uint16_t(version / 1000));
    put_be16(&block[86], uint16_t(version % 1000));
    put_be32(&block[92], 0xFFFFFFFF);
    return block;
}

void seal_control_block(ControlBlock& block, uint32_t file_checksum) {
    // The file checksum must be stored first because the CRC written at 252 covers bytes 0 to 251,
    // offset 76 included.
    put_be32(&block[76], file_checksum);
    uint32_t reg;
    crc_begin(reg);
    crc_add_bytes(reg, block.data(), 252);
    put_be32(&block[252], crc_end(reg));
}

int prompt_and_end(Technician& technician, const char* text) {
    // A nonzero answer from ask_error is Yes.
    return technician.ask_error(text) ? end_page(technician, RESULT_BACK, 0) : end_page(technician, RESULT_QUIT, 1);
}

bool database_configuration_saved(Link& link, Technician& technician, const std::string& backup_file, int& result) {
    // read_configuration returns 0 on success. A Cancel is checked before that result, so it wins
    // over a failed read; a failed read closes the port before asking whether to try again.
    const int read = read_configuration(link, technician, backup_file);
    if (cancelled(link, technician, result)) return false;
    if (read == 0) return true;
    unit_close_port(link);
    result = prompt_and_end(technician, "Problem reading configuration\nTry again?");
    return false;
}

SendEnd send_database_file(Link& link, Technician& technician, const DatabaseTexts& texts, const DatabaseFile& file,
                           std::FILE* stream, uint64_t length, const ControlBlock& block, TransferProgress& progress,
                           int& result) {
    result = 0;
    // The control block goes out with the mode command; opening.block_sent tells whether the unit
    // has it and is now waiting for a body.
    const ModeOpening opening = enter_load_mode(link, technician, LOAD_BINARY, block.data());
    if (opening.end == ModeEnd::not_answered) {
        ask_after_mode_command(link, technician, opening);
        return SendEnd::stopped;
    }
    // From the control block on the unit waits for the body.
    const auto stopped_before_body = [&link] {
        body_stopped_before_start(link);
        return SendEnd::stopped;
    };
    if (opening.end != ModeEnd::ready) {
        technician.end(RESULT_BACK);
        return opening.block_sent ? stopped_before_body() : SendEnd::stopped;
    }
    int got = read_reply(link, 1000, reply_limit_ms);
    if (cancelled(link, technician, result)) return stopped_before_body();
    if (!reply_accepted(link, technician, link.unit_reply.data(), got, "OK", "Unit replied with an error.\nTry again?"))
        return SendEnd::stopped;
    technician.status(formatted(file.size_line, length));
    technician.operation_title(file.title);
    if (cancelled(link, technician, result)) return stopped_before_body();
    // checksum_file read the stream to its end, so it is rewound before the body is sent.
    if (!file_seek(stream, 0)) {
        unit_close_port(link);
        result = prompt_and_end(technician, texts.length_unknown);
        return SendEnd::stopped;
    }
    // A failed write or a Cancel ends the body early; the unit's reply below
    // then decides, as for a body the unit did not take.
    const PassResult body = send_file_body(link, stream, length, progress);
    show_body_end(technician, body, length, file.shows_completion);
    // The verdict on the body may take up to 20 seconds after a 2-second pause; any reply other
    // than OK takes the kind's verdict_question.
    got = read_reply(link, 2000, 20000);
    if (cancelled(link, technician, result)) return SendEnd::stopped;
    if (!reply_accepted(link, technician, link.unit_reply.data(), got, "OK", texts.verdict_question)) return SendEnd::stopped;
    if (body.end == PassEnd::read_failed) {
        unit_close_port(link);
        result = prompt_and_end(technician, texts.open_failed);
        return SendEnd::stopped;
    }
    // After an error the unit reported in the stream, Yes returns to setup only for kinds with
    // honours_error_answer; any other answer quits with result 1 and sets abort_requested.
    if (body.unit_error) {
        const bool yes = technician.ask_error("ERROR transmitting data.") != 0;
        if (texts.honours_error_answer && yes) {
            technician.end(RESULT_BACK);
            return SendEnd::stopped;
        }
        technician.end(RESULT_QUIT);
        link.abort_requested = true;
        result = 1;
        return SendEnd::stopped;
    }
    return SendEnd::accepted;
}

int finish_database_load(Link& link, Technician& technician, const DatabaseTexts& texts) {
    technician.status(texts.success);
    technician.status("** When finished loading all files\r\n");
    technician.status(texts.reset_line);
    technician.status(texts.returning);
    technician.operation_title(texts.completion_title);
    unit_close_port(link);
    static_cast<void>(wait_responsive(link, 3000));
    return end_page(technician, RESULT_BACK, 0);
}
