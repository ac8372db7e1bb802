/*
 * Checks read_sectioned_file against files from build_sectioned_file: a header, an info section in
 * formats other than 2, then data. On success the reader returns DB_OK and copies the format,
 * version, info length, data length and data checksum into SectionedFileState. On failure it
 * returns the DB_ code of the part that failed and leaves the state as it was. Bad files come from
 * truncation, from one flipped byte, or from header edits resealed so that the edit alone fails.
 */
#include "formats/sectioned_file.h"

#include <gtest/gtest.h>

#include <functional>

#include "support/fixtures/bytes.h"
#include "support/fixtures/database_builder.h"
#include "support/temp_dir.h"

namespace {

// Obstacle and overlay files share one layout and one reader.
class SectionedFileTest : public ::testing::Test {
protected:
    int check(const std::string& bytes) {
        // Clearing the state first lets a failed case show that the reader wrote nothing:
        // db_version stays 0.
        state = {};
        return read_sectioned_file(dir.write("db.bin", bytes), state);
    }
    TempDir dir;
    SectionedFileState state;
};

TEST_F(SectionedFileTest, ValidFilesLeaveTheirHeaderFields) {
    struct Case {
        const char* name;
        SectionedFileRecipe recipe;
    };
    const Case cases[] = {
        {"format 3 with info and several data pieces", {.info = filler_bytes(9000, 1), .data = filler_bytes(20000, 2)}},
        {"format 4", {.format = 4}},
        {"format 2: no info section", {.format = 2}},
        {"format 0", {.format = 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = build_sectioned_file(c.recipe);
        ASSERT_EQ(check(file), DB_OK);
        EXPECT_EQ(state.db_format, c.recipe.format);
        EXPECT_EQ(state.db_version, c.recipe.version);
        EXPECT_EQ(state.db_info_length, c.recipe.info.size());
        // Data length and checksum are compared with the built header rather than the recipe,
        // because the builder derives them.
        EXPECT_EQ(state.db_data_length, be32_at(file, db_data_length_offset));
        EXPECT_EQ(state.db_data_crc, be32_at(file, db_data_crc_offset));
    }
}

TEST(SectionedFile, EmptySectionsCarryTheChecksumOfNothing) {
    TempDir dir;
    const std::string old_format = build_sectioned_file({.format = 2, .data = ""});
    // An empty format-2 data section still stores length 288, and the failure cases show the
    // reader rejects format-2 lengths below that. The expected checksum is 1 rather than 0.
    EXPECT_EQ(be32_at(old_format, db_data_length_offset), 288u);
    EXPECT_EQ(be32_at(old_format, db_data_crc_offset), 1u);
    SectionedFileState state;
    EXPECT_EQ(read_sectioned_file(dir.write("old.bin", old_format), state), DB_OK);
    const std::string no_info = build_sectioned_file({.format = 3, .info = ""});
    // An empty info section in format 3 also carries checksum 1 in the header.
    EXPECT_EQ(be32_at(no_info, db_info_crc_offset), 1u);
    EXPECT_EQ(read_sectioned_file(dir.write("new.bin", no_info), state), DB_OK);
}

TEST_F(SectionedFileTest, BadFileGivesTheCodeOfTheFailingPart) {
    const SectionedFileRecipe recipe{.info = filler_bytes(500, 3), .data = filler_bytes(20000, 4)};
    const std::string valid = build_sectioned_file(recipe);
    const std::size_t info_at = db_header_size;
    const std::size_t data_at = info_at + recipe.info.size();
    // The header is resealed after the edit, so its own check passes and the edited length is
    // judged by the part it describes.
    auto resealed = [](std::string file, std::function<void(std::string&)> change) {
        change(file);
        reseal_sectioned_header(file);
        return file;
    };
    auto flipped = [&valid](std::size_t offset) {
        std::string file = valid;
        flip_byte(file, offset);
        return file;
    };
    const std::string old_format = build_sectioned_file({.format = 2});
    struct Case {
        const char* name;
        std::string file;
        int code;
    };
    const Case cases[] = {
        {"shorter than the header", truncated(valid, 100), DB_HEADER_READ_FAILED},
        {"a header byte changed", flipped(10), DB_HEADER_CRC_FAILED},
        {"ends inside the info section", truncated(valid, info_at + 200), DB_INFO_READ_FAILED},
        {"info length far beyond the end of the file",
         resealed(valid, [](std::string& f) { set_be32(f, db_info_length_offset, 0xFFFFFFF0u); }),
         DB_INFO_READ_FAILED},
        {"an info byte changed", flipped(info_at + 499), DB_INFO_CRC_FAILED},
        {"ends inside the data section", truncated(valid, data_at + 8192), DB_DATA_READ_FAILED},
        {"data length far beyond the end of the file",
         resealed(valid, [](std::string& f) { set_be32(f, db_data_length_offset, 0xFFFFFFF0u); }),
         DB_DATA_READ_FAILED},
        {"format 2 whose data length is below 288",
         resealed(old_format, [](std::string& f) { set_be32(f, db_data_length_offset, 100); }), DB_DATA_READ_FAILED},
        {"format 2 ending inside its 32 unchecked bytes", truncated(old_format, 270), DB_DATA_READ_FAILED},
        {"a data byte changed", flipped(valid.size() - 1), DB_DATA_CRC_FAILED},
        {"format 2 ignores a nonsense info length",
         resealed(old_format, [](std::string& f) { set_be32(f, db_info_length_offset, 0xFFFFFFF0u); }), DB_OK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(check(c.file), c.code);
        if (c.code != DB_OK) {
            // Only failed cases are checked, since a good one changes the state.
            EXPECT_EQ(state.db_version, 0u) << "a failed check leaves the state as it was";
        }
    }
    // A missing file gives DB_OPEN_FAILED, distinct from every read and checksum code.
    EXPECT_EQ(read_sectioned_file(dir.file("missing.bin"), state), DB_OPEN_FAILED);
}

}  // namespace
