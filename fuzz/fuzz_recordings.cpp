// The recordings download against a unit that sends the fuzz input: the
// count, the answers to "H" and the packet stream. The files it writes go to
// a private folder emptied after each input.

#include "catalogue/job.h"
#include "fuzz_folder.h"
#include "fuzz_port.h"
#include "link/serial.h"
#include "loads/recordings.h"
#include "support/scripted_technician.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    Link link;
    fuzz_unit_connect(link, data, size);
    Job job;
    job.settings.recordings_folder = fuzz_folder();
    ScriptedTechnician technician;
    download_recordings(job, link, technician);
    unit_close_port(link);
    empty_fuzz_folder();
    return 0;
}
