/*
 * Tests opening a load image and the checks run on it afterwards. Each test writes bytes built by
 * the load-image builder to one file in the fixture's folder and opens it into the fixture's
 * single OpenImage. It then calls the payload checksum check, the release check and the embedded
 * checksum check on that opened image. Valid recipes must pass all three. A bad header must fail
 * the open and every later check. Payload and embedded faults must fail only their own check.
 */
#include "formats/image.h"

#include <gtest/gtest.h>

#include <functional>

#include "support/fixtures/bytes.h"
#include "support/fixtures/load_image_builder.h"
#include "support/temp_dir.h"

namespace {

class ImageTest : public ::testing::Test {
protected:
    // Overwrites the same image.hhf on each call and reopens it into the same opened, so every
    // case replaces the one before it.
    bool open(const std::string& bytes, uint32_t type = IMAGE_SYSTEM_PROGRAM) {
        return image_open(dir.write("image.hhf", bytes), type, opened);
    }

    TempDir dir;
    // Declared after the folder: its file closes before the folder goes.
    OpenImage opened;
};

// Payload offsets are counted from the end of the fixed-size header.
std::size_t payload_at(std::size_t offset) { return load_image_header_size + offset; }

TEST_F(ImageTest, ValidImagesPassEveryCheck) {
    struct Case {
        const char* name;
        LoadImageRecipe recipe;
    };
    const Case cases[] = {
        {"little-endian ELF", {}},
        {"big-endian ELF", {.elf_big_endian = true}},
        {"ELF class 2 read in the 32-bit layout", {.elf_class = 2}},
        {"payload and checked region over several pieces", {.writable_offset = 0x5000, .payload_size = 30000}},
        {"text right below the end of the checked region", {.embedded_offset = 0x2000 - 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // ASSERT stops this test at the first recipe that fails to open, since the checks after it
        // would only repeat that failure.
        ASSERT_TRUE(open(build_load_image(c.recipe)));
        EXPECT_TRUE(image_check_payload_crc(opened));
        EXPECT_TRUE(opened.payload_checked);
        EXPECT_TRUE(image_is_release(opened));
        EXPECT_TRUE(image_check_embedded_crc(opened));
    }
}

TEST_F(ImageTest, HeaderOnlyImageWithEmptyPayloadPassesPayloadCheck) {
    const std::string image = build_load_image({.type = IMAGE_OS, .elf = false, .payload_size = 0});
    // With a zero payload the image is exactly the header, so the payload check runs over no
    // bytes.
    ASSERT_EQ(image.size(), std::size_t(load_image_header_size));
    ASSERT_TRUE(open(image, IMAGE_OS));
    EXPECT_EQ(be32_at(image, hdr_payload_crc), 1u);
    EXPECT_TRUE(image_check_payload_crc(opened));
}

TEST_F(ImageTest, BadHeaderFailsOpenAndEveryLaterCheck) {
    const std::string valid = build_load_image({});
    // Reseals the header after the change, so its checksum matches and the open fails on the named
    // field alone.
    auto resealed = [&valid](std::function<void(std::string&)> change) {
        std::string image = valid;
        change(image);
        reseal_load_image_header(image);
        return image;
    };
    struct Case {
        const char* name;
        std::string image;
    };
    std::string flipped = valid;
    // The flipped bit is not resealed, so the stored header checksum no longer matches.
    flipped[hdr_id_text + 3] ^= 0x20;
    const Case cases[] = {
        {"shorter than the header", truncated(valid, load_image_header_size - 1)},
        {"header checksum does not match", flipped},
        {"format 2", resealed([](std::string& b) { set_be32(b, hdr_format, 2); })},
        {"header written little-endian",
         resealed([](std::string& b) {
             // Both fields are written in the wrong byte order, so a big-endian read finds neither
             // value where a valid header has it.
             set_le32(b, hdr_format, 1);
             set_le32(b, hdr_image_type, IMAGE_SYSTEM_PROGRAM);
         })},
        {"operating-system image where a program is expected",
         resealed([](std::string& b) { set_be32(b, hdr_image_type, IMAGE_OS); })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A valid image is opened first, so a failed open that left the earlier image's state in
        // place would show up as a check passing.
        ASSERT_TRUE(open(valid));
        EXPECT_FALSE(open(c.image));
        EXPECT_FALSE(image_check_payload_crc(opened));
        EXPECT_FALSE(image_is_release(opened));
        EXPECT_FALSE(image_check_embedded_crc(opened));
    }
    EXPECT_FALSE(image_open(dir.file("missing.hhf"), IMAGE_SYSTEM_PROGRAM, opened));
}

TEST_F(ImageTest, PayloadCheckNeedsExactLengthAndChecksum) {
    const std::string valid = build_load_image({});
    std::string flipped = valid;
    flip_byte(flipped, payload_at(0x1800));
    struct Case {
        const char* name;
        std::string image;
    };
    const Case cases[] = {
        {"one byte more than declared (checksum over the declared length matches)", valid + "x"},
        {"one byte less than declared", truncated(valid, valid.size() - 1)},
        {"a payload byte changed", flipped},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(open(c.image));
        EXPECT_FALSE(image_check_payload_crc(opened));
        EXPECT_FALSE(opened.payload_checked);
        // The payload check and the header are judged apart.
        EXPECT_TRUE(image_is_release(opened)) << "a failed payload check keeps the header valid";
    }
}

TEST_F(ImageTest, OnlyMarkerEightIsRelease) {
    // 7 and 9 sit on either side of 8, and 0 covers an unset value.
    for (uint32_t release : {7u, 8u, 9u, 0u}) {
        SCOPED_TRACE(release);
        ASSERT_TRUE(open(build_load_image({.release = release})));
        EXPECT_EQ(image_is_release(opened), release == 8);
    }
}

TEST_F(ImageTest, EmbeddedCheckRejects) {
    std::string text_past_region = build_load_image({});
    // One byte later than the passing case at 0x2000 - 10, which moves the text's last byte from
    // inside the region to its first byte outside.
    set_be32(text_past_region, hdr_embedded_crc_offset, 0x2000 - 9);
    reseal_load_image_header(text_past_region);
    std::string not_elf = build_load_image({.elf = false, .payload_size = 5000});
    // The header is given an embedded-checksum offset as a valid image would have, so this case
    // differs from the one with none.
    set_be32(not_elf, hdr_embedded_crc_offset, 0x100);
    reseal_load_image_header(not_elf);
    using Patches = std::vector<std::pair<uint32_t, uint8_t>>;
    struct Case {
        const char* name;
        std::string image;
    };
    const Case cases[] = {
        {"final value in the text instead of the register", build_load_image({.embedded = EmbeddedCrc::final_value})},
        {"no embedded checksum", build_load_image({.embedded = EmbeddedCrc::none})},
        {"no writable section", build_load_image({.writable_section = false})},
        {"empty section table",
         build_load_image({.payload_patches = Patches{{elf_section_count_offset, 0}, {elf_section_count_offset + 1, 0}}})},
        {"section table beyond the end of the file",
         build_load_image({.payload_patches = Patches{{32, 0}, {33, 0}, {34, 0}, {35, 0x7F}}})},
        {"bad ELF magic", build_load_image({.payload_patches = Patches{{1, 'e'}}})},
        {"ELF class 3", build_load_image({.elf_class = 3})},
        {"ELF data encoding 3", build_load_image({.payload_patches = Patches{{elf_data_offset, 3}}})},
        {"ELF version 2", build_load_image({.payload_patches = Patches{{elf_version_offset, 2}}})},
        {"text reaching past the checked region", text_past_region},
        {"payload that is not an ELF file", not_elf},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(open(c.image));
        // Every case still passes the payload check, so the embedded check's refusal comes from
        // its own rules.
        EXPECT_TRUE(image_check_payload_crc(opened));
        EXPECT_FALSE(image_check_embedded_crc(opened));
    }
}

// The checked region ends at the first writable section rounded up to 4096:
// a byte just before that end counts, the byte at the end does not.
TEST_F(ImageTest, CheckedRegionEndsAtWritableSectionRoundedUpToPage) {
    struct Case {
        uint32_t writable_offset;
        uint32_t region_end;
    };
    // 0x1234 rounds up to 0x2000. 0x3000 is already a multiple of 4096 and stays 0x3000.
    for (const Case c : {Case{0x1234, 0x2000}, Case{0x3000, 0x3000}}) {
        for (bool big_endian : {false, true}) {
            SCOPED_TRACE(testing::Message() << std::hex << c.writable_offset << (big_endian ? " big" : " little"));
            const std::string valid =
                build_load_image({.elf_big_endian = big_endian, .writable_offset = c.writable_offset});
            std::string inside = valid;
            // A changed byte at region_end - 1 is inside the checked region and must fail the
            // check. The byte at region_end is outside it and must not.
            flip_byte(inside, payload_at(c.region_end - 1));
            std::string outside = valid;
            flip_byte(outside, payload_at(c.region_end));
            ASSERT_TRUE(open(inside));
            EXPECT_FALSE(image_check_embedded_crc(opened));
            ASSERT_TRUE(open(outside));
            EXPECT_TRUE(image_check_embedded_crc(opened));
        }
    }
}

}  // namespace
