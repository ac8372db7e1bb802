#include "loads/earlier_inputs.h"

#include <string>
#include <vector>

#include "catalogue/earlier_generation_files.h"
#include "catalogue/load_preparation.h"
#include "link/commands.h"
#include "link/serial.h"
#include "platform/page_result.h"

namespace {
// The database file the current-generation preparation of the job checked
// last (the data file of a terrain pair), else the earlier-generation choice.
std::string database_choice(const std::vector<std::string>& files, const std::string& earlier_choice) {
    return !files.empty() ? files.back() : earlier_choice;
}

std::string system_file_choice(const EarlierOffer& offer) {
    if (!offer.system_file.empty()) return offer.system_file;
    const std::vector<std::string> found = earlier_candidates(offer.top_directory, EarlierFile::system);
    return found.empty() ? std::string() : found.front();
}

// The job keeps what the check read.
bool check(Job& job, LoaderFunction function, std::string system_file, std::string database_file) {
    EarlierChoice choice;
    choice.function = function;
    choice.system_file = std::move(system_file);
    choice.database_file = std::move(database_file);
    // The configuration backup is the load's own first step and reports itself.
    choice.access = DiskAccess::read_only;
    return earlier_check_next(choice, job.load);
}
}  // namespace

bool earlier_inputs_ready(Job& job, LoaderFunction function) {
    const EarlierInputs& inputs = job.load.earlier;
    switch (function) {
        case LF_SYSTEM_SOFTWARE:
            return !inputs.system_image.empty() || check(job, LF_SYSTEM_SOFTWARE, system_file_choice(job.earlier_offer), "");
        case LF_AIRPORT:
            return inputs.airport_data ||
                   check(job, LF_AIRPORT, "", database_choice(job.load.files, job.earlier_offer.airport_file));
        case LF_TERRAIN:
        case LF_TERRAIN_DATA:
            return !inputs.terrain_header_file.empty() ||
                   check(job, LF_TERRAIN, "", database_choice(job.load.files, job.earlier_offer.terrain_data_file));
        default: return true;
    }
}

bool earlier_load_can_start(Job& job, Link& link, Technician& technician, LoaderFunction function) {
    if (earlier_inputs_ready(job, function)) return true;
    unit_close_port(link);
    technician.end(RESULT_BACK);
    return false;
}
