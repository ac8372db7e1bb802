// The P table's identity fields and the compatibility checks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "link/connection.h"
#include "link/link_fixture.h"
#include "output/log.h"
#include "support/fixtures/bytes.h"
#include "support/temp_dir.h"
#include "unit/identity.h"

namespace {
using IdentityTest = LinkTest;

// Stores value big-endian, most significant byte first, at offset in the P table, so 0x34019FFF
// becomes the bytes 34 01 9F FF. There is no bounds check, so offset + 4 must lie within the
// table.
void set_p_word(UnitIdentity& unit, std::size_t offset, uint32_t value) {
    uint8_t* p = unit.tables.p_table.bytes.data() + offset;
    p[0] = uint8_t(value >> 24);
    p[1] = uint8_t(value >> 16);
    p[2] = uint8_t(value >> 8);
    p[3] = uint8_t(value);
}
}  // namespace

TEST_F(IdentityTest, HardwareIdentifierGivesTheGeneration) {
    struct Case {
        uint32_t id;
        int generation;
    };
    // In these cases, identifiers whose top 20 bits are 0x34019 or 0x34029 give generation 4. A
    // change in the next nibble (0x3401A) or in the top bytes (0x3403), and the all-zero word,
    // give 1.
    for (const Case c : {Case{0x34019FFF, 4}, Case{0x34019000, 4}, Case{0x34029ABC, 4}, Case{0x34039FFF, 1},
                         Case{0x3401AFFF, 1}, Case{0x00000000, 1}}) {
        SCOPED_TRACE(testing::Message() << std::hex << c.id);
        UnitIdentity unit;
        set_p_word(unit, P_HARDWARE_ID, c.id);
        // read_hardware_id returns the word with its low 12 bits set. For example, 0x34029ABC
        // reads as 0x34029FFF, so those bits cannot affect the generation.
        EXPECT_EQ(read_hardware_id(unit), c.id | 0xFFF);
        EXPECT_EQ(unit.unit_generation, c.generation);
    }
}

TEST_F(IdentityTest, CompatibilityChecksTestOneBitAndLogIt) {
    struct Case {
        // The rows show which mask bit each check tests. The non-serial terrain check tests bit
        // version: mask 4 with version 2 passes. The others test bit version - 1: the serial
        // terrain check with mask 4 and version 2 fails, and airport with mask 2 and version 2
        // passes.
        int (*check)(const UnitIdentity&, int);
        PTableField mask_at;
        uint32_t mask;
        int version;
        int compatible;
        std::string log_line;
    };
    // The mask is logged as a signed int, so 0x80000000 appears as -2147483648.
    const std::vector<Case> cases = {
        {check_terrain_compat, P_TERRAIN_MASK, 4, 2, 1, "Terrain Compatibility is 4 and Terrain Major Version Number is 2"},
        {check_terrain_compat, P_TERRAIN_MASK, 2, 2, 0, "Terrain Compatibility is 2 and Terrain Major Version Number is 2"},
        {check_airport_compat, P_AIRPORT_MASK, 2, 2, 1, "Map Compatibility is 2 and Map Major Version Number is 2"},
        {check_airport_compat, P_AIRPORT_MASK, 4, 2, 0, "Map Compatibility is 4 and Map Major Version Number is 2"},
        {check_obstacle_compat, P_OBSTACLE_MASK, 1, 1, 1,
         "Obstacle Compatibility is 1 and Obstacle File Version Number is 1"},
        {check_overlay_compat, P_OVERLAY_MASK, 0x80000000, 0, 1,
         "Overlay Compatibility is -2147483648 and Overlay File Version Number is 0"},
        {check_overlay_compat, P_OVERLAY_MASK, 1, 33, 1, "Overlay Compatibility is 1 and Overlay File Version Number is 33"},
        // Versions of 2^31 and above: bit (version - 1) mod 32 without overflow.
        {check_airport_compat, P_AIRPORT_MASK, 0x80000000, int(0x80000000u), 1,
         "Map Compatibility is -2147483648 and Map Major Version Number is -2147483648"},
        {check_obstacle_compat, P_OBSTACLE_MASK, 0x80000000, int(0x80000000u), 1,
         "Obstacle Compatibility is -2147483648 and Obstacle File Version Number is -2147483648"},
        {check_airport_compat_serial, P_AIRPORT_MASK_SERIAL, 4, 3, 1,
         "Map Compatibility is 4 and Map Major Version Number is 3"},
        {check_terrain_compat_serial, P_TERRAIN_MASK_SERIAL, 4, 2, 0,
         "Terrain Compatibility is 4 and Terrain Major Version Number is 2"},
    };
    // Logging goes to a temporary file, so the test can compare every line the checks write, in
    // order.
    TempDir dir;
    log_open_path(dir.file("Loader.LOG"));
    std::string expected_log;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.log_line);
        UnitIdentity unit;
        set_p_word(unit, c.mask_at, c.mask);
        EXPECT_EQ(c.check(unit, c.version), c.compatible);
        // Each check is expected to write exactly one line, so the expected log grows by one line
        // per case.
        expected_log += c.log_line + "\n";
    }
    log_close();
    // The file is read only after the log is closed, so the comparison covers everything the
    // checks wrote.
    std::string log = read_whole_file(dir.file("Loader.LOG"));
    std::erase(log, '\r');  // text mode on Windows adds its own
    EXPECT_EQ(log, expected_log);
}

// A unit number is reported only once the P table is marked valid. Before that,
// unit_number_or_none gives unit_number_none even though a number is set.
TEST_F(IdentityTest, UnitNumberOnlyWhileThePTableIsValid) {
    UnitIdentity unit;
    unit.unit_number = 0x00420017;
    EXPECT_EQ(unit_number_or_none(unit), unit_number_none);
    unit.tables.p_table.valid = true;
    EXPECT_EQ(unit_number_or_none(unit), 0x00420017u);
}
