// Both map readers on one input; they must agree.
#include <cstdlib>
#include <cstring>

#include "formats/map_file.h"
#include "fuzz_input.h"
#include "support/fixtures/database_builder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    FuzzInput in = split_fuzz_input(data, size);
    // The seal option bit decides whether to reseal; inputs under 4 bytes are left as they are.
    if ((in.options & fuzz_seal) && in.bytes.size() >= 4) reseal_map_file(in.bytes);
    const std::string& path = write_fuzz_file(in.bytes);
    std::unique_ptr<uint8_t[]> kept;
    MapFileState read_state;
    MapFileState verified_state;
    const int64_t read = read_map_file(path, kept, read_state);
    const int64_t verified = verify_map_file(path, verified_state);
    // The two readers must return the same value, and read_map_file must keep a buffer exactly
    // when that value is non-negative; any mismatch aborts.
    if (read != verified || (read >= 0) != bool(kept)) std::abort();
    // The two states must also match byte for byte.
    if (std::memcmp(&read_state, &verified_state, sizeof read_state) != 0) std::abort();
    return 0;
}
