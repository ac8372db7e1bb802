#pragma once
// Sectioned database files (obstacle and overlay): a 256-byte big-endian
// header, an info section (format 3 or more), a data section. The readers
// return codes; callers turn them into messages.
#include <cstdint>
#include <string>

inline constexpr int db_header_size = 256;
// Format below 3: the header and 32 further bytes precede the data, and
// db_data_length counts them.
inline constexpr int db_old_format_prefix = 288;

// Header field offsets.
inline constexpr int db_format_offset = 0;
inline constexpr int db_version_offset = 140;
inline constexpr int db_info_length_offset = 236;
inline constexpr int db_info_crc_offset = 240;
inline constexpr int db_data_length_offset = 244;
inline constexpr int db_data_crc_offset = 248;
inline constexpr int db_header_crc_offset = 252;

enum DbResult : int {
    DB_OK = 1,
    DB_OPEN_FAILED = -1,
    DB_HEADER_READ_FAILED = -2,
    DB_HEADER_CRC_FAILED = -3,
    DB_INFO_READ_FAILED = -4,
    DB_INFO_CRC_FAILED = -5,
    DB_DATA_READ_FAILED = -6,
    DB_DATA_CRC_FAILED = -7,
};

// The header fields the loads use, in host order.
struct SectionedFileState {
    uint32_t db_format = 0;
    uint32_t db_version = 0;  // V
    uint32_t db_info_length = 0;
    uint32_t db_info_crc = 0;
    uint32_t db_data_length = 0;  // as stored (format below 3: includes the 288-byte prefix)
    uint32_t db_data_crc = 0;
};

// Checks an obstacle or overlay file: DB_OK, and `state` filled, or a failure
// code and `state` as it was.
int read_sectioned_file(const std::string& path, SectionedFileState& state);
