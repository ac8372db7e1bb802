/*
 * Builds the JSON result of a command-line run. batch_files takes from the job the files the
 * function moved and their direction, and write_batch_json writes the function's name, the outcome
 * and final message, the unit, and each file. Each file is reopened from disk when the report is
 * written, and its size and load checksum are computed then. A file that cannot be opened or fully
 * read gets null for both, and the report is still written.
 */
#include "app/batch/batch_report.h"

#include <cstdio>
#include <optional>

#include "app/batch/batch_options.h"
#include "app/batch/batch_outcome.h"
#include "formats/crc.h"
#include "formats/file_pieces.h"
#include "output/json_string.h"
#include "records/record_json.h"
#include "unit/identity.h"
#include "unit/model.h"

namespace {
struct FileFacts {
    uint64_t size;
    uint32_t checksum;
};

// The load checksum over the whole file.
std::optional<FileFacts> facts_of(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return std::nullopt;
    // A negative length counts as unreadable, and so does a failed CRC read; either gives no
    // facts.
    const int64_t length = file_bytes_left(f);
    uint32_t reg = 0;
    crc_begin(reg);
    const bool read = length >= 0 && crc_read(f, uint64_t(length), reg);
    std::fclose(f);
    if (!read) return std::nullopt;
    return FileFacts{uint64_t(length), crc_end(reg)};
}

void write_file(const BatchFile& file, std::ostream& out) {
    out << "{\"path\": ";
    write_json_string(file.path, out);
    out << ", \"direction\": \"" << (file.sent ? "sent" : "received") << "\", ";
    if (const auto facts = facts_of(file.path)) {
        char checksum[16];
        // Eight upper-case hex digits, zero-padded: a checksum of 0x1A2B prints as 00001A2B.
        std::snprintf(checksum, sizeof checksum, "%08X", facts->checksum);
        out << "\"size\": " << facts->size << ", \"checksum\": \"" << checksum << "\"}";
    } else {
        out << "\"size\": null, \"checksum\": null}";
    }
}

void write_unit(const UnitIdentity& unit, std::ostream& out) {
    const std::string& model = g_model.remembered_model;
    // With no remembered model the unit is null, whatever the identity holds.
    if (model.empty()) {
        out << "null";
        return;
    }
    out << "{\"model\": ";
    write_json_string(model, out);
    out << ", \"serial\": ";
    // A unit without a number gets a null serial, but its model and generation are still written.
    if (const uint32_t serial = unit_number_or_none(unit); serial != unit_number_none) {
        write_json_string(unit_number_text(serial), out);
    } else {
        out << "null";
    }
    out << ", \"generation\": " << unit.unit_generation << "}";
}
}  // namespace

std::vector<BatchFile> batch_files(LoaderFunction function, const Job& job) {
    switch (function) {
        // Reading a configuration is the only case that receives its file; the other configuration
        // functions send the parameter file.
        case LF_READ_CONFIG: return {{job.parameter_file, false}};
        case LF_WRITE_CONFIG:
        case LF_HASS_CONFIG:
        case LF_NO_GAMMA_CONFIG: return {{job.parameter_file, true}};
        case LF_DOWNLOAD_RECORDING:
        case LF_ERASE_RECORDING:
        // These functions name no file, so the report's list is empty.
        case LF_BLOCK_TEST: return {};
        default: break;
    }
    std::vector<BatchFile> files;
    // Every other function reports its load's files, all sent, in the load's order.
    for (const std::string& path : job.load.files) files.push_back({path, true});
    return files;
}

void write_batch_json(LoaderFunction function, const std::vector<BatchFile>& files, const UnitIdentity& unit,
                      std::ostream& out) {
    out << "{\"function\": ";
    write_json_string(batch_function_name(function), out);
    out << ", \"outcome\": \"" << (batch_succeeded() ? "completed" : "failed") << "\", \"message\": ";
    write_json_string(batch_final_message(), out);
    out << ", \"unit\": ";
    write_unit(unit, out);
    out << ", \"files\": [";
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (i > 0) out << ", ";
        write_file(files[i], out);
    }
    out << "]}\n";
}
