/*
 * Reads an earlier-generation hexadecimal system file into a byte image and reads checksum
 * settings from the image's control block. read_system_file pairs digit characters into bytes and
 * fills the fixed header first. Once the header is full, start_image reads the declared length and
 * sizes the image, and reading stops when that many bytes, header included, have been formed.
 * system_image_checksum picks its length and register words by which control block words are set.
 */
#include "catalogue/system_file_reader.h"

#include <cstdio>
#include <new>

#include "catalogue/refusal.h"
#include "formats/byte_order.h"
#include "output/log.h"

namespace {
// The value of a digit place: hexadecimal digits count, other letters and
// digits take a place but add nothing; -1 for a separator.
int digit_value(int c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return 0;
    return -1;
}

// Makes room for the image once the header is complete; false to stop.
bool start_image(const uint8_t (&header)[system_file_header_size], uint32_t& length, std::vector<uint8_t>& image) {
    // The length is big-endian in header bytes 8 to 11. For example, 00 00 10 00 gives 4096.
    length = uint32_t(header[8]) << 24 | uint32_t(header[9]) << 16 | uint32_t(header[10]) << 8 | header[11];
    if (length < system_file_header_size) {
        refuse("Invalid header (says " + std::to_string(length) + " bytes)");
        return false;
    }
    // A length that is too large stops without a box. read_system_file still returns it so the
    // caller can refuse it.
    if (length > max_system_image_size) return false;
    try {
        image.assign(std::size_t{length} + 1024, 0);
    } catch (const std::bad_alloc&) {
        refuse("Could not allocate " + std::to_string(length) + " bytes.");
        return false;
    }
    std::copy(std::begin(header), std::end(header), image.begin());
    return true;
}
}  // namespace

int64_t read_system_file(const std::string& path, std::vector<uint8_t>& image) {
    log_write("Read System Software file...");
    log_write(path);
    image.clear();
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return -1;
    uint8_t header[system_file_header_size] = {};
    uint32_t length = 0;
    uint32_t formed = 0;
    int high = -1;
    bool refused = false;
    for (int c = std::fgetc(f); c != EOF; c = std::fgetc(f)) {
        const int value = digit_value(c);
        if (value < 0) continue;
        if (high < 0) {
            // The header counts as complete only when the first digit of the next byte arrives. So
            // a file that ends right after its 16 header bytes never starts an image and returns
            // -1.
            if (formed == system_file_header_size && image.empty() && !start_image(header, length, image)) {
                refused = true;
                break;
            }
            // formed counts bytes with the header included, so reading stops at the declared
            // length and any trailing digits are ignored.
            if (!image.empty() && formed >= length) break;
            high = value;
            continue;
        }
        const auto byte = static_cast<uint8_t>(high << 4 | value);
        high = -1;
        if (formed < system_file_header_size)
            header[formed] = byte;
        else
            image[formed] = byte;
        ++formed;
    }
    std::fclose(f);
    if (refused && length > max_system_image_size) return length;
    if (refused || formed <= system_file_header_size) {
        image.clear();
        return -1;
    }
    return length;
}

bool image_word_set(uint32_t word) { return word != 0 && word != 0xFFFFFFFFu; }

SystemImageChecksum system_image_checksum(const std::vector<uint8_t>& image) {
    const auto word_at = [&](std::size_t offset) { return get_be32(&image[offset]); };
    if (image_word_set(word_at(244))) return {word_at(8), word_at(244)};
    return {word_at(16), image_word_set(word_at(212)) ? word_at(212) : word_at(224)};
}
