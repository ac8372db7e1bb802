#pragma once
// The earlier generation's system file (".hex"): hexadecimal digits, two per
// byte, most significant first; every character that is not a letter or a
// digit separates. The first 16 bytes are a header whose bytes 8 to 11 give
// the image length, header included.
#include <cstdint>
#include <string>
#include <vector>

// The largest image the unit has room for.
inline constexpr int64_t max_system_image_size = 6291456;
inline constexpr int system_file_header_size = 16;

// Reads the file into `image`: the declared length plus 1024 bytes, missing
// bytes zero. Returns the image length, or -1 (and an empty image) when the
// file cannot be opened, declares less than a header, or holds no more than
// the header. A declared length above the largest image is returned without
// reading further, for the caller to refuse.
int64_t read_system_file(const std::string& path, std::vector<uint8_t>& image);

// A control block word is set when it is neither 0 nor 0xFFFFFFFF.
bool image_word_set(uint32_t word);
// The image's own checksum of bytes 256 up to `length`, as its control block
// declares them: a raw register at 244 with the length at 8, else at 212 (or
// 224 when 212 is not set) with the length at 16. Needs an image of at least
// 256 bytes.
struct SystemImageChecksum {
    uint32_t length;
    uint32_t raw_register;
};
SystemImageChecksum system_image_checksum(const std::vector<uint8_t>& image);
