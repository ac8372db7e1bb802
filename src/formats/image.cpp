/*
 * Opens load images and checks them in stages. image_open verifies the fixed header by its CRC,
 * format and type, and the later checks refuse unless it passed. The payload check runs a CRC over
 * everything after the header. The embedded check runs one over the payload up to the first
 * writable ELF section, rounded up to a page, leaving out the ten-character text that stores the
 * expected register.
 */
#include "formats/image.h"

#include <cstring>

#include "formats/byte_order.h"
#include "formats/crc.h"
#include "formats/file_pieces.h"
#include "platform/files.h"

namespace {
uint32_t header_field(const OpenImage& image, int field) { return get_be32(image.load_image_header + field); }

constexpr int embedded_text_size = 10;  // "0x" and 8 hexadecimal digits
constexpr uint64_t elf_page = 4096;
constexpr int elf_header_size = 52;
constexpr int elf_section_entry_size = 40;

// The payload offset where the checked region ends: the file offset of the
// first writable section, rounded up to a page. 0 when the payload is not an
// ELF file this can read or has no writable section.
uint64_t checked_region_end(std::FILE* f) {
    uint8_t eh[elf_header_size];
    if (!file_seek(f, load_image_header_size) || !read_exact(f, eh, sizeof eh)) return 0;
    if (std::memcmp(eh, "\x7F" "ELF", 4) != 0) return 0;
    if ((eh[4] != 1 && eh[4] != 2) || (eh[5] != 1 && eh[5] != 2) || eh[6] != 1) return 0;
    const bool big = eh[5] == 2;
    auto u32 = [big](const uint8_t* p) { return big ? get_be32(p) : get_le32(p); };
    const uint32_t table = u32(eh + 32);
    const uint16_t count = big ? get_be16(eh + 48) : get_le16(eh + 48);
    if (!file_seek(f, load_image_header_size + int64_t(table))) return 0;
    for (uint16_t i = 0; i < count; ++i) {
        uint8_t entry[elf_section_entry_size];
        if (!read_exact(f, entry, sizeof entry)) return 0;
        // Flag bit 1 of a section entry marks it writable. Its file offset is rounded up to a
        // page: for example, 0x1234 becomes 0x2000.
        if (u32(entry + 8) & 1u) return (uint64_t(u32(entry + 16)) + elf_page - 1) / elf_page * elf_page;
    }
    return 0;
}

bool parse_embedded_text(const char* text, uint32_t& value) {
    // The text must start with "0x" followed by eight hexadecimal digits in either case. For
    // example, "0x0000001F" gives 31.
    if (text[0] != '0' || text[1] != 'x') return false;
    value = 0;
    for (int i = 2; i < embedded_text_size; ++i) {
        const char c = text[i];
        uint32_t digit;
        if (c >= '0' && c <= '9') digit = uint32_t(c - '0');
        else if (c >= 'a' && c <= 'f') digit = uint32_t(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F') digit = uint32_t(c - 'A' + 10);
        else return false;
        value = (value << 4) | digit;
    }
    return true;
}

}  // namespace

bool image_open(const std::string& path, uint32_t expected_type, OpenImage& image) {
    image = OpenImage{};
    image.file = open_binary(path);
    std::FILE* f = image.file.get();
    if (!f) return false;
    if (!read_exact(f, image.load_image_header, load_image_header_size)) return false;
    uint32_t reg;
    crc_begin(reg);
    // The header CRC covers the bytes before the CRC field, so hdr_crc serves as both the field's
    // offset and the covered length.
    crc_add_bytes(reg, image.load_image_header, hdr_crc);
    if (crc_end(reg) != header_field(image, hdr_crc)) return false;
    if (header_field(image, hdr_format) != 1 || header_field(image, hdr_image_type) != expected_type) return false;
    // header_valid is set only after all three header tests pass.
    image.header_valid = true;
    return true;
}

bool image_check_payload_crc(OpenImage& image) {
    if (!image.header_valid) return false;
    std::FILE* f = image.file.get();
    const int64_t size = file_size(f);
    const uint32_t length = header_field(image, hdr_payload_length);
    // The file must be exactly the header plus the declared payload length. A longer or shorter
    // file fails before any reading.
    if (size < 0 || size - load_image_header_size != int64_t(length)) return false;
    uint32_t reg;
    crc_begin(reg);
    if (!file_seek(f, load_image_header_size) || !crc_read(f, length, reg)) return false;
    if (crc_end(reg) != header_field(image, hdr_payload_crc)) return false;
    image.payload_checked = true;
    return true;
}

bool image_is_release(const OpenImage& image) {
    return image.header_valid && header_field(image, hdr_release) == release_marker;
}

bool image_check_embedded_crc(OpenImage& image) {
    if (!image.header_valid) return false;
    const uint64_t at = header_field(image, hdr_embedded_crc_offset);
    if (at == no_embedded_crc) return false;
    std::FILE* f = image.file.get();
    const uint64_t end = checked_region_end(f);
    // The text must lie wholly before the region end. An end of 0, for a payload without a
    // writable section, fails every offset.
    if (at >= end || at + embedded_text_size > end) return false;
    uint32_t reg;
    crc_begin(reg);
    char text[embedded_text_size];
    // The CRC covers the payload up to the text and then from after the text to the region end, so
    // the text itself is left out.
    if (!file_seek(f, load_image_header_size) || !crc_read(f, at, reg) || !read_exact(f, text, sizeof text) ||
        !crc_read(f, end - at - embedded_text_size, reg))
        return false;
    // Images are built with the register itself in the text, not the final value.
    uint32_t stored;
    return parse_embedded_text(text, stored) && stored == reg;
}

