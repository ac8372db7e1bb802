/*
 * Writes the fuzz bytes to a file, resealing the load-image header when the seal option bit is set
 * and a whole header is present. Each image that opens as a system program then goes through all
 * three checks.
 */
#include "formats/image.h"
#include "fuzz_input.h"
#include "support/fixtures/load_image_builder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    FuzzInput in = split_fuzz_input(data, size);
    if ((in.options & fuzz_seal) && in.bytes.size() >= load_image_header_size) reseal_load_image_header(in.bytes);
    OpenImage image;
    if (image_open(write_fuzz_file(in.bytes), IMAGE_SYSTEM_PROGRAM, image)) {
        image_check_payload_crc(image);
        image_is_release(image);
        image_check_embedded_crc(image);
    }
    return 0;
}
