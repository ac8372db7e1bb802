/*
 * Chooses, by function and unit generation, the compatibility function and the file version a
 * database load is judged by. It also produces the refusal text for an earlier-generation airport
 * file whose map data exceeds the map memory that the unit's P table leaves.
 */
#include "app/database_compatibility.h"

#include <cstdint>
#include <cstdio>

#include "catalogue/earlier_generation_files.h"
#include "formats/map_file.h"
#include "formats/sectioned_file.h"
#include "formats/terrain_file.h"
#include "unit/identity.h"

std::optional<DatabaseCheck> prepared_database_check(const PreparedLoad& load, LoaderFunction function,
                                                     int generation) {
    const int map_version = static_cast<int>(load.map.map_version);
    const int terrain_version = static_cast<int>(load.terrain.header.t_version);
    const bool terrain = function == LF_TERRAIN || function == LF_TERRAIN_DATA;
    // Earlier-generation units are checked only for airport and terrain loads, with the serial
    // variants; their obstacle and overlay loads get no check.
    if (generation != current_generation) {
        if (function == LF_AIRPORT) return DatabaseCheck{check_airport_compat_serial, "Map", map_version};
        if (terrain) return DatabaseCheck{check_terrain_compat_serial, "Terrain", terrain_version};
        return std::nullopt;
    }
    if (function == LF_AIRPORT) return DatabaseCheck{check_airport_compat, "Map", map_version};
    if (terrain) return DatabaseCheck{check_terrain_compat, "Terrain", terrain_version};
    if (function == LF_OBSTACLE)
        return DatabaseCheck{check_obstacle_compat, "Obstacle", static_cast<int>(load.obstacle.db_version)};
    if (function == LF_OVERLAY)
        return DatabaseCheck{check_overlay_compat, "Overlay", static_cast<int>(load.overlay.db_version)};
    return std::nullopt;
}

std::string earlier_map_overflow(const UnitIdentity& unit, int64_t airport_size) {
    // The 64-bit difference stays exact for any pair of P table words: with start 0x1000 and end
    // 0x9000, 32768 bytes are available, so 32768 fits and 32769 is refused.
    const int64_t available = int64_t(p_table_word(unit, P_MAP_END)) - int64_t(p_table_word(unit, P_MAP_START));
    if (airport_size <= available) return {};
    char text[128];
    // Both sizes are narrowed to int only for this message.
    std::snprintf(text, sizeof text, "Map size [ %d ] exceeds available memory [ %d ] !",
                  static_cast<int>(airport_size), static_cast<int>(available));
    return text;
}
