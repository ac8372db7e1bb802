/*
 * Checks the terrain readers on info and data file pairs from build_terrain_pair.
 * read_terrain_info accepts only a current-generation info file and keeps its header in
 * TerrainFiles. read_terrain_data is called after it and accepts a data file only if the offsets
 * this file checks agree with that kept header; it also sets big_file from the file's size.
 * read_terrain_file_serial accepts only earlier-generation files, whose checksums are raw CRC
 * registers, in either a header or a data phase. The tests also compare data files written in
 * pieces with write_terrain_data_file against the pair built in memory.
 */
#include "formats/terrain_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "support/fixtures/bytes.h"
#include "support/fixtures/database_builder.h"
#include "support/temp_dir.h"

namespace {

class TerrainFileTest : public ::testing::Test {
protected:
    // Each call overwrites the named file in the test's directory and returns its path; the
    // readers return 1 on success and -1 on failure.
    std::string write(const std::string& bytes, const char* name = "terrain.bin") { return dir.write(name, bytes); }
    TempDir dir;
    // One TerrainFiles is shared across calls, so the header kept by read_terrain_info is what
    // later read_terrain_data calls compare against.
    TerrainFiles terrain;
};

TEST_F(TerrainFileTest, CurrentPairIsAcceptedAndLeavesTheHeader) {
    const TerrainRecipe recipe{.version = 3107, .info = filler_bytes(20000, 1), .data = filler_bytes(5000, 2)};
    const TerrainPair pair = build_terrain_pair(recipe);
    ASSERT_EQ(read_terrain_info(write(pair.info_file, "t.hdr"), terrain), 1);
    EXPECT_EQ(terrain.header.t_version, 3107u);
    EXPECT_EQ(terrain.header.t_info_length, 20000u);
    EXPECT_EQ(terrain.header.t_data_length, 5000u);
    // In the current generation the info checksum is the final CRC value, not the raw register.
    EXPECT_EQ(terrain.header.t_info_crc, crc_final_of(recipe.info));
    // word44 is kept as the big-endian word found at offset 44 of the info file.
    EXPECT_EQ(terrain.header.word44, be32_at(pair.info_file, 44));
    EXPECT_EQ(read_terrain_data(write(pair.data_file, "t.dat"), terrain), 1);
    // A data file far below 4 GiB never sets big_file.
    EXPECT_FALSE(terrain.big_file);
    // The file is cut to terrain_header_size bytes, so only its header is left.
    EXPECT_EQ(read_terrain_data(write(truncated(pair.data_file, terrain_header_size), "short.dat"), terrain), 1)
        << "the data section is not read";
}

TEST_F(TerrainFileTest, BadInfoFileFails) {
    const TerrainRecipe recipe{.info = filler_bytes(20000, 3)};
    const std::string valid = build_terrain_pair(recipe).info_file;
    std::string flipped_header = valid;
    flip_byte(flipped_header, 100);
    std::string flipped_info = valid;
    // One flip is inside the header and one is the last info byte, so each section's checksum is
    // tested on its own.
    flip_byte(flipped_info, valid.size() - 1);
    std::string long_info = valid;
    set_be32(long_info, t_info_length_offset, 0xFFFFFFF0u);
    // The header is resealed, so only the impossible info length is wrong.
    reseal_terrain_header(long_info, TerrainGeneration::current);
    struct Case {
        const char* name;
        std::string file;
    };
    const Case cases[] = {
        {"shorter than the header", truncated(valid, 255)},
        {"a header byte changed", flipped_header},
        {"ends inside the info section", truncated(valid, valid.size() - 1)},
        {"info length far beyond the end of the file", long_info},
        {"an info byte changed", flipped_info},
        {"earlier-generation file (raw registers)",
         build_terrain_pair({.generation = TerrainGeneration::earlier, .info = recipe.info}).info_file},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(read_terrain_info(write(c.file), terrain), -1);
        // terrain is fresh from the fixture and is only read by failing calls, so its version must
        // stay 0.
        EXPECT_EQ(terrain.header.t_version, 0u) << "a failed check leaves no header";
    }
    EXPECT_EQ(read_terrain_info(dir.file("missing.hdr"), terrain), -1);
}

TEST_F(TerrainFileTest, DataFileHeaderMustAgreeWithInfoFile) {
    const TerrainPair pair = build_terrain_pair({});
    ASSERT_EQ(read_terrain_info(write(pair.info_file, "t.hdr"), terrain), 1);
    // Raising any of these nine words by one and resealing makes the data header disagree with the
    // info header, which is rejected. The word at offset 20 is not among them.
    for (int offset : {0, 4, 8, 44, 80, 236, 240, 244, 248}) {
        SCOPED_TRACE(offset);
        std::string data = pair.data_file;
        set_be32(data, offset, be32_at(data, offset) + 1);
        reseal_terrain_header(data, TerrainGeneration::current);
        EXPECT_EQ(read_terrain_data(write(data), terrain), -1);
    }
    std::string unchecked_byte = pair.data_file;
    flip_byte(unchecked_byte, 20);
    reseal_terrain_header(unchecked_byte, TerrainGeneration::current);
    // A changed byte outside the compared words is accepted once the header checksum is correct
    // again.
    EXPECT_EQ(read_terrain_data(write(unchecked_byte), terrain), 1) << "other header bytes may differ";

    std::string bad_checksum = pair.data_file;
    flip_byte(bad_checksum, 20);
    // The same flip without a reseal fails the header checksum.
    EXPECT_EQ(read_terrain_data(write(bad_checksum), terrain), -1);
    EXPECT_EQ(read_terrain_data(write(truncated(pair.data_file, 200)), terrain), -1);
    EXPECT_EQ(read_terrain_data(dir.file("missing.dat"), terrain), -1);
}

// Sparse files: only the header is written, the rest reads as zeros.
TEST_F(TerrainFileTest, BigFileFlagIsSetAboveFourGibibytes) {
    const TerrainPair pair = build_terrain_pair({});
    ASSERT_EQ(read_terrain_info(write(pair.info_file, "t.hdr"), terrain), 1);
    // 2^32 bytes exactly does not set big_file and 2^32 + 1 does, so the test is strictly greater
    // than 4 GiB.
    const uintmax_t four_gib = uintmax_t(1) << 32;
    for (uintmax_t size : {four_gib, four_gib + 1, uintmax_t(pair.data_file.size())}) {
        SCOPED_TRACE(size);
        const std::string path = write(pair.data_file, "big.dat");
        std::filesystem::resize_file(path, size);
        EXPECT_EQ(read_terrain_data(path, terrain), 1);
        EXPECT_EQ(terrain.big_file, size > four_gib);
        std::filesystem::remove(path);
    }
}

// The demo's large data files are written a piece at a time: the same bytes
// as the pair built in memory, across the pieces' seams and in either form.
TEST_F(TerrainFileTest, DataFileWrittenInPiecesIsTheOneBuiltInMemory) {
    for (TerrainGeneration generation : {TerrainGeneration::current, TerrainGeneration::earlier}) {
        // Sizes 0 and 1 and 2·2^20 + 3 = 2097155 bytes are tried in both generations.
        for (std::size_t size : {std::size_t(0), std::size_t(1), (std::size_t(1) << 20) * 2 + 3}) {
            SCOPED_TRACE(size);
            // recipe has no data: write_terrain_data_file is given the size and 5, the same second
            // argument filler_bytes gets on the next line, so both must produce the same bytes.
            const TerrainRecipe recipe{.generation = generation, .version = 9, .info = filler_bytes(700, 4)};
            TerrainRecipe in_memory = recipe;
            in_memory.data = filler_bytes(size, 5);
            const TerrainPair built = build_terrain_pair(in_memory);
            const std::string path = dir.file("pieces.dat");
            std::ofstream out(path, std::ios::binary);
            const std::string info_file = write_terrain_data_file(out, recipe, size, 5);
            out.close();
            // The stream state is checked after close, so a failed write or close fails the round
            // before the bytes are compared.
            ASSERT_TRUE(out);
            std::ifstream in(path, std::ios::binary);
            const std::string written{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
            // EXPECT_TRUE on == keeps a mismatch from printing both multi-megabyte strings.
            EXPECT_TRUE(written == built.data_file);
            // The writer also returns the matching info file, which must equal the one built in
            // memory.
            EXPECT_EQ(info_file, built.info_file);
        }
    }
}

// Current-generation files hold final values, earlier-generation ones raw
// registers; each reader accepts only its own.
TEST_F(TerrainFileTest, EachGenerationHasItsOwnChecksumForm) {
    const TerrainRecipe recipe{.version = 77, .info = filler_bytes(3000, 5), .data = filler_bytes(5000, 6)};
    for (TerrainGeneration generation : {TerrainGeneration::current, TerrainGeneration::earlier}) {
        const bool earlier = generation == TerrainGeneration::earlier;
        SCOPED_TRACE(earlier ? "earlier" : "current");
        TerrainRecipe s = recipe;
        s.generation = generation;
        const TerrainPair pair = build_terrain_pair(s);
        const std::string info = write(pair.info_file, "t.hdr");
        const std::string data = write(pair.data_file, "t.dat");
        // The serial reader accepts only the earlier generation in both phases, and
        // read_terrain_info only the current one.
        EXPECT_EQ(read_terrain_file_serial(info, TerrainPhase::header, terrain), earlier ? 1 : -1);
        EXPECT_EQ(read_terrain_file_serial(data, TerrainPhase::data, terrain), earlier ? 1 : -1);
        EXPECT_EQ(read_terrain_info(info, terrain), earlier ? -1 : 1);
    }
    // The earlier generation runs last, so its serial reads are what leave version 77 and the raw
    // register of the data as t_data_crc.
    EXPECT_EQ(terrain.header.t_version, 77u);
    EXPECT_EQ(terrain.header.t_data_crc, crc_register_of(recipe.data)) << "left by the earlier-generation reader";
}

TEST_F(TerrainFileTest, BadEarlierGenerationFileFails) {
    const TerrainPair pair = build_terrain_pair({.generation = TerrainGeneration::earlier});
    struct Case {
        const char* name;
        std::string file;
        TerrainPhase phase;
    };
    std::string flipped_data = pair.data_file;
    flip_byte(flipped_data, 3000);
    std::string long_data = pair.data_file;
    set_be32(long_data, t_data_length_offset, 0xFFFFFFF0u);
    // Resealed in the earlier generation's form, so the header check passes and only the length
    // fails.
    reseal_terrain_header(long_data, TerrainGeneration::earlier);
    const Case cases[] = {
        {"header file checked as data file", pair.info_file, TerrainPhase::data},
        {"a data byte changed", flipped_data, TerrainPhase::data},
        {"data length far beyond the end of the file", long_data, TerrainPhase::data},
        {"ends inside the info section", truncated(pair.info_file, 300), TerrainPhase::header},
        {"shorter than the header", truncated(pair.info_file, 100), TerrainPhase::header},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(read_terrain_file_serial(write(c.file), c.phase, terrain), -1);
    }
    EXPECT_EQ(read_terrain_file_serial(dir.file("missing"), TerrainPhase::header, terrain), -1);
}

}  // namespace
