/*
 * Reads what the unit's P table says about its hardware and about the database versions it
 * accepts. Each compatibility rule pairs a P table byte offset with a bit offset. compatible()
 * fetches that big-endian word, logs it with the version, and mask_accepts tests the version's
 * bit. read_hardware_id sets unit_generation, and compatibility_masks picks the four current masks
 * for generation 4 and the two serial-era masks for any other value. Every query reads
 * unit.tables.p_table, so its answer reflects only the tables last stored there.
 */
#include "unit/identity.h"

#include <cstdio>

#include "formats/byte_order.h"
#include "link/connection.h"
#include "output/log.h"

namespace {
// ORing with this makes identifiers that differ only in their low 12 bits compare alike:
// 0x34029ABC | 0xFFF gives 0x34029FFF, the second served identifier.
constexpr uint32_t low_bits = 0xFFF;
constexpr uint32_t served_ids[] = {0x34019FFF, 0x34029FFF};

// With an offset of -1, version v tests bit v - 1, so airport version 3 tests bit 2. The terrain
// rule's offset of 0 makes version v test bit v.
constexpr CompatibilityMask airport_rule{"airport", P_AIRPORT_MASK, -1};
constexpr CompatibilityMask terrain_rule{"terrain", P_TERRAIN_MASK, 0};
constexpr CompatibilityMask obstacle_rule{"obstacle", P_OBSTACLE_MASK, -1};
constexpr CompatibilityMask overlay_rule{"overlay", P_OVERLAY_MASK, -1};
constexpr CompatibilityMask airport_serial_rule{"airport", P_AIRPORT_MASK_SERIAL, -1};
constexpr CompatibilityMask terrain_serial_rule{"terrain", P_TERRAIN_MASK_SERIAL, -1};
constexpr CompatibilityMask current_rules[] = {airport_rule, terrain_rule, obstacle_rule, overlay_rule};
constexpr CompatibilityMask earlier_rules[] = {airport_serial_rule, terrain_serial_rule};

// The mask is printed through int32_t, so a mask with bit 31 set shows as a negative number in the
// log line.
int compatible(const UnitIdentity& unit, const CompatibilityMask& rule, int version, const char* log_format) {
    const uint32_t mask = p_table_word(unit, rule.field);
    char line[128];
    std::snprintf(line, sizeof line, log_format, int32_t(mask), version);
    log_write(line);
    return mask_accepts(rule, mask, version) ? 1 : 0;
}

constexpr const char* map_line = "Map Compatibility is %d and Map Major Version Number is %d";
constexpr const char* terrain_line = "Terrain Compatibility is %d and Terrain Major Version Number is %d";
}  // namespace

// The bit of `version` in the mask: version - 1 for most kinds, the version
// itself for the current terrain format; positions wrap at 32.
bool mask_accepts(const CompatibilityMask& rule, uint32_t mask, int version) {
    // Unsigned: versions of 2^31 and above wrap instead of overflowing.
    const uint32_t bit = (uint32_t(version) + uint32_t(rule.bit_offset)) & 31u;
    // For example, the terrain rule with version 33 gives (33 + 0) & 31 = 1, the same bit that
    // version 1 tests.
    return ((mask >> bit) & 1u) != 0;
}

std::span<const CompatibilityMask> compatibility_masks(int generation) {
    // Generation 0 (tables not yet read) also falls to the earlier masks.
    if (generation == current_generation) return current_rules;
    return earlier_rules;
}

// The loop visits each of the 32 bit positions once: offset -1 yields versions 1 to 32, and offset
// 0 yields 0 to 31.
std::vector<int> accepted_versions(const CompatibilityMask& rule, uint32_t mask) {
    std::vector<int> versions;
    for (int version = -rule.bit_offset; version < 32 - rule.bit_offset; ++version)
        if (mask_accepts(rule, mask, version)) versions.push_back(version);
    return versions;
}

uint32_t p_table_word(const UnitIdentity& unit, PTableField field) {
    return get_be32(unit.tables.p_table.bytes.data() + field);
}

bool is_current_generation_id(uint32_t hardware_id) {
    for (uint32_t id : served_ids)
        if ((hardware_id | low_bits) == id) return true;
    return false;
}

uint32_t read_hardware_id(UnitIdentity& unit) {
    unit.unit_hardware_id = p_table_word(unit, P_HARDWARE_ID);
    // Any identifier outside served_ids, including 0, counts as generation 1.
    unit.unit_generation = is_current_generation_id(unit.unit_hardware_id) ? current_generation : 1;
    // The stored unit_hardware_id keeps the raw word; only the returned value has its low bits
    // forced to ones.
    return unit.unit_hardware_id | low_bits;
}

int check_airport_compat(const UnitIdentity& unit, int version) {
    return compatible(unit, airport_rule, version, map_line);
}

int check_terrain_compat(const UnitIdentity& unit, int version) {
    return compatible(unit, terrain_rule, version, terrain_line);
}

int check_obstacle_compat(const UnitIdentity& unit, int version) {
    return compatible(unit, obstacle_rule, version,
                      "Obstacle Compatibility is %d and Obstacle File Version Number is %d");
}

int check_overlay_compat(const UnitIdentity& unit, int version) {
    return compatible(unit, overlay_rule, version, "Overlay Compatibility is %d and Overlay File Version Number is %d");
}

int check_airport_compat_serial(const UnitIdentity& unit, int version) {
    return compatible(unit, airport_serial_rule, version, map_line);
}

int check_terrain_compat_serial(const UnitIdentity& unit, int version) {
    return compatible(unit, terrain_serial_rule, version, terrain_line);
}

uint32_t unit_number_or_none(const UnitIdentity& unit) {
    return unit.tables.p_table.valid ? unit.unit_number : unit_number_none;
}
