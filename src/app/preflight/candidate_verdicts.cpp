/*
 * Judges every candidate file of each kind the unit's generation loads. For each candidate it runs
 * the catalogue's file checks with boxes recorded and takes the recorded box texts as reasons.
 * Only when the file checks pass does it add the unit-side check named in unit_kinds. A candidate
 * is compatible when the checks pass and no reason was recorded. The catalogue module is reset
 * before and after, so the survey leaves no catalogue state behind.
 */
#include "app/preflight/candidate_verdicts.h"

#include <string_view>

#include "app/database_compatibility.h"
#include "app/preflight/box_record.h"
#include "catalogue/load_preparation.h"
#include "catalogue/setup_entry.h"
#include "check/kinds.h"
#include "loads/software_compatibility.h"
#include "loads/software_image_file.h"
#include "unit/identity.h"

namespace {
// The unit's side of a load, after the file checks passed: the reason the
// load would stop, or nothing.
using UnitCheck = void (*)(std::vector<std::string>& reasons, const UnitIdentity& unit, const PreparedLoad& prepared);

void database_check(LoaderFunction function, const UnitIdentity& unit, const PreparedLoad& prepared,
                    std::vector<std::string>& reasons) {
    // No database check for this function and generation means there is nothing to compare, so no
    // reason is added.
    const auto check = prepared_database_check(prepared, function, unit.unit_generation);
    if (!check || check->compatible(unit, check->version)) return;
    reasons.push_back(std::string(check->kind) + " compatibility Mis-match: the file's major version " +
                      std::to_string(check->version) + " is not one the unit accepts");
}

// The load compares the application image's identifier with the unit's board.
void software_check(std::vector<std::string>& reasons, const UnitIdentity& unit, const PreparedLoad& prepared) {
    LoadImageFile image;
    // A missing or unopenable image adds no reason here, since the file checks have already
    // passed.
    if (prepared.files.empty() || open_load_image_file(prepared.files[0], image) != ImageFileOpen::opened) return;
    if (software_suits_hardware(unit.unit_hardware_id, image.load_image_header.data())) return;
    reasons.emplace_back("Incompatible Versions.");
    reasons.push_back(hardware_and_software_text(unit.unit_hardware_id, image.load_image_header.data()));
}

template <LoaderFunction function>
void database(std::vector<std::string>& reasons, const UnitIdentity& unit, const PreparedLoad& prepared) {
    database_check(function, unit, prepared, reasons);
}

void earlier_airport(std::vector<std::string>& reasons, const UnitIdentity& unit, const PreparedLoad& prepared) {
    database_check(LF_AIRPORT, unit, prepared, reasons);
    // A non-empty text from earlier_map_overflow is itself the reason.
    if (const std::string overflow = earlier_map_overflow(unit, prepared.earlier.airport_size); !overflow.empty()) reasons.push_back(overflow);
}

void file_only(std::vector<std::string>&, const UnitIdentity&, const PreparedLoad&) {}

struct UnitKind {
    std::string_view check_kind;
    bool current;  // loaded into units of the current generation, else into earlier ones
    UnitCheck unit_check;
};

// Each entry pairs a check kind's name with the generation it is for and its unit check.
// "parameter" appears twice, once per generation, and only the entries of the unit's generation
// are judged.
constexpr UnitKind unit_kinds[] = {
    {"system", true, software_check},
    {"os", true, file_only},
    {"boot", true, file_only},
    {"terrain", true, database<LF_TERRAIN>},
    {"airport", true, database<LF_AIRPORT>},
    {"obstacle", true, database<LF_OBSTACLE>},
    {"overlay", true, database<LF_OVERLAY>},
    {"parameter", true, file_only},
    {"earlier-hex", false, file_only},
    {"earlier-airport", false, earlier_airport},
    {"earlier-terrain", false, database<LF_TERRAIN>},
    {"parameter", false, file_only},
    {"hass", false, file_only},
    {"nogamma", false, file_only},
};

CandidateVerdict judge(const CheckKind& kind, const UnitKind& unit_kind, const FoundFiles& found, int index,
                       const UnitIdentity& unit) {
    CandidateVerdict verdict{found.names[index], false, {}};
    // Drains boxes left over from an earlier candidate, so the reasons below belong to this
    // candidate alone.
    take_recorded_boxes();
    PreparedLoad prepared;
    const bool passed = check_found_candidate(kind, found, index, prepared);
    verdict.reasons = take_recorded_boxes();
    // The unit check runs only after the file checks pass, since it reads the prepared load they
    // filled.
    if (passed) unit_kind.unit_check(verdict.reasons, unit, prepared);
    // A candidate whose file checks pass but that raised any box still counts as incompatible:
    // every box is a refusal.
    verdict.compatible = passed && verdict.reasons.empty();
    return verdict;
}
}  // namespace

std::vector<KindVerdicts> judge_candidates(const std::string& top_directory, const UnitIdentity& unit) {
    const bool current = unit.unit_generation == current_generation;
    catalogue_module_reset();
    catalogue_read_only_entry(top_directory);
    std::vector<KindVerdicts> kinds;
    for (const UnitKind& unit_kind : unit_kinds) {
        const CheckKind* kind = find_check_kind(unit_kind.check_kind);
        // A kind the check list does not know is skipped, just like a kind of the other
        // generation.
        if (unit_kind.current != current || !kind) continue;
        KindVerdicts verdicts{std::string(kind->name), std::string(kind->title), {}};
        const FoundFiles found = kind->find(top_directory);
        for (int i = 0; i < static_cast<int>(found.names.size()); ++i)
            verdicts.candidates.push_back(judge(*kind, unit_kind, found, i, unit));
        kinds.push_back(std::move(verdicts));
    }
    catalogue_module_reset();
    return kinds;
}
