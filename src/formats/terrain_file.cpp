/*
 * Checks the two files of a terrain set. Headers are parsed through the shared_fields table of
 * member pointers, so parsing and the agreement check walk the same list. read_terrain_info checks
 * the header and info section and stores the header in terrain.header. read_terrain_data needs
 * that header: it checks the data file's own header, records whether the file exceeds 4 GiB and
 * compares every shared field, leaving the data unread. read_terrain_file_serial checks one header
 * and section, using raw registers and 1024-byte reads.
 */
#include "formats/terrain_file.h"

#include "formats/byte_order.h"
#include "formats/crc.h"
#include "formats/file_pieces.h"
#include "platform/files.h"

namespace {

// 2^32 bytes; only a file strictly larger than this counts as big.
constexpr int64_t big_file_size = int64_t(1) << 32;
constexpr std::size_t serial_piece_size = 1024;

struct Field {
    int offset;
    uint32_t TerrainHeader::*member;
};
// Every field but the header checksum; all of them must agree between the
// info file and the data file.
constexpr Field shared_fields[] = {
    {8, &TerrainHeader::word8},
    {44, &TerrainHeader::word44},
    {80, &TerrainHeader::word80},
    {t_version_offset, &TerrainHeader::t_version},
    {t_data_length_offset, &TerrainHeader::t_data_length},
    {t_info_length_offset, &TerrainHeader::t_info_length},
    {t_data_crc_offset, &TerrainHeader::t_data_crc},
    {t_info_crc_offset, &TerrainHeader::t_info_crc},
    {4, &TerrainHeader::word4},
};

TerrainHeader parse_header(const uint8_t* raw) {
    TerrainHeader h;
    // The header checksum is set outside the loop, so it is never compared between the two files,
    // which may differ there.
    for (const Field& field : shared_fields) h.*field.member = get_be32(raw + field.offset);
    h.t_header_crc = get_be32(raw + t_header_crc_offset);
    return h;
}

enum class CrcForm { final_value, raw_register };

// The current generation compares crc_end of the register, the earlier one the register as it
// stands.
uint32_t result(uint32_t reg, CrcForm form) { return form == CrcForm::final_value ? crc_end(reg) : reg; }

// Reads and checks the 256-byte header at the current position.
bool read_header(std::FILE* f, CrcForm form, TerrainHeader& out) {
    uint8_t raw[terrain_header_size];
    if (!read_exact(f, raw, sizeof raw)) return false;
    uint32_t reg;
    crc_begin(reg);
    // Only the 252 bytes before the checksum field are covered.
    crc_add_bytes(reg, raw, t_header_crc_offset);
    out = parse_header(raw);
    return result(reg, form) == out.t_header_crc;
}

// A header followed by a section of `length` bytes (taken from the header)
// with checksum `crc`; on success the header becomes `kept`.
int read_header_and_section(const std::string& path, CrcForm form, std::size_t piece,
                            uint32_t TerrainHeader::*length, uint32_t TerrainHeader::*crc, TerrainHeader& kept) {
    FilePtr file = open_binary(path);
    if (!file) return -1;
    TerrainHeader h;
    if (!read_header(file.get(), form, h)) return -1;
    uint32_t reg;
    crc_begin(reg);
    // The section starts right after the header, and its length and expected checksum both come
    // from this file's own header.
    if (!crc_read(file.get(), h.*length, reg, piece) || result(reg, form) != h.*crc) return -1;
    // kept is written only on success, so a failed check leaves the previous header in place.
    kept = h;
    return 1;
}

}  // namespace

int read_terrain_info(const std::string& path, TerrainFiles& terrain) {
    return read_header_and_section(path, CrcForm::final_value, file_piece_size, &TerrainHeader::t_info_length,
                                   &TerrainHeader::t_info_crc, terrain.header);
}

int read_terrain_data(const std::string& path, TerrainFiles& terrain) {
    FilePtr file = open_binary(path);
    if (!file) return -1;
    // Set before the header check, so it is updated even when -1 is returned.
    terrain.big_file = file_size(file.get()) > big_file_size;
    TerrainHeader h;
    if (!read_header(file.get(), CrcForm::final_value, h)) return -1;
    // All nine shared fields must match, including both lengths and both section checksums.
    for (const Field& field : shared_fields)
        if (h.*field.member != terrain.header.*field.member) return -1;
    return 1;
}

// Both phases store into terrain.header, so a data-phase check replaces the header kept by the
// header phase.
int read_terrain_file_serial(const std::string& path, TerrainPhase phase, TerrainFiles& terrain) {
    if (phase == TerrainPhase::header)
        return read_header_and_section(path, CrcForm::raw_register, serial_piece_size,
                                       &TerrainHeader::t_info_length, &TerrainHeader::t_info_crc, terrain.header);
    return read_header_and_section(path, CrcForm::raw_register, serial_piece_size, &TerrainHeader::t_data_length,
                                   &TerrainHeader::t_data_crc, terrain.header);
}
