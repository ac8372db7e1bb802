// The database loads' readers of the unit's replies: the free space answer to
// "DF", the answer to "DDB" and the out-of-space offer around it. The first
// input byte picks the reader, the database kind and the technician's choice;
// the rest is what the unit sends.
#include <cstdlib>
#include <string_view>

#include "fuzz_port.h"
#include "link/commands.h"
#include "link/serial.h"
#include "loads/database_protocol.h"
#include "support/scripted_technician.h"

namespace {
bool unit_reply_begins_ok(const Link& link) { return std::string_view(link.unit_reply.data(), 5) == "OK : "; }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const uint8_t options = data[0];
    Link link;
    fuzz_unit_connect(link, data + 1, size - 1);
    ScriptedTechnician technician;
    switch (options % 3) {
        case 0: {
            // What the unit says it has free is compared with a need near the
            // top of what a file can take.
            if (check_unit_space(link, technician, uint64_t(options) << 26) && !unit_reply_begins_ok(link))
                std::abort();
            break;
        }
        case 1: delete_unit_database(link, options / 3 % 5); break;
        default: {
            // Erase and restart in flight or maintenance mode, or neither.
            technician.erase_answer = options / 3 % 3 - 1;
            const DatabaseTexts& texts = database_texts(DatabaseKind(options / 9 % 4));
            // Only an erase the unit confirmed ends the program.
            if (offer_erase(link, technician, texts) == 1 && !unit_reply_begins_ok(link)) std::abort();
            break;
        }
    }
    unit_close_port(link);
    return 0;
}
