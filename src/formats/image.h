#pragma once
// Load images: a 256-byte big-endian header followed by the payload. The
// checks of an opened image answer true or false and the caller reports.
#include <cstdint>
#include <string>

#include "formats/file_pieces.h"

inline constexpr int load_image_header_size = 256;

enum ImageType : uint32_t {
    IMAGE_SYSTEM_PROGRAM = 1,
    IMAGE_DATABASE = 2,
    IMAGE_OS = 3,
    IMAGE_UPDATE_PAYLOAD = 4,
    IMAGE_BOOT = 5,
};

// The fields of load_image_header, each named by its byte offset.
inline constexpr int hdr_format = 0;
inline constexpr int hdr_image_type = 4;
inline constexpr int hdr_id_text = 8;
inline constexpr int hdr_version_text = 40;
inline constexpr int hdr_release = 72;
inline constexpr int hdr_payload_crc = 76;
inline constexpr int hdr_payload_length = 80;
inline constexpr int hdr_embedded_crc_offset = 92;
inline constexpr int hdr_crc = 252;
inline constexpr uint32_t release_marker = 8;
// hdr_embedded_crc_offset of an image that carries no embedded checksum.
inline constexpr uint32_t no_embedded_crc = 0xFFFFFFFFu;

// A load image opened for its checks; its file closes with it.
struct OpenImage {
    FilePtr file;
    uint8_t load_image_header[load_image_header_size] = {};  // as read
    bool header_valid = false;
    bool payload_checked = false;  // the payload check passed
};

// Opens `path` into `image` (replacing what it held, whatever the result) and
// validates its header: checksum, format 1, expected type.
bool image_open(const std::string& path, uint32_t expected_type, OpenImage& image);
// The file is 256 + hdr_payload_length bytes and the payload checksum matches.
bool image_check_payload_crc(OpenImage& image);
// hdr_release is the release marker.
bool image_is_release(const OpenImage& image);
// The embedded "0x%08x" text holds the checksum register over the payload
// from its start to the first writable ELF section (rounded up to 4096 bytes),
// the text itself left out.
bool image_check_embedded_crc(OpenImage& image);
