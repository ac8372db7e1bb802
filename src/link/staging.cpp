/*
 * Keeps one staging stream per link, either an open file or the port; each open first closes the
 * previous one, so the two are never set together, and staging_write sends bytes to whichever is
 * set.
 */
#include "link/staging.h"

#include "link/serial.h"

bool staging_open_file(Link& link, const std::string& path) {
    staging_close(link);
    link.staging_stream.file = std::fopen(path.c_str(), "wb");
    return link.staging_stream.file != nullptr;
}

void staging_open_port(Link& link) {
    staging_close(link);
    link.staging_stream.to_port = true;
}

bool staging_is_open(const Link& link) { return link.staging_stream.file || link.staging_stream.to_port; }

bool staging_write(Link& link, const void* data, std::size_t size) {
    StagingStream& s = link.staging_stream;
    if (s.to_port) return unit_write_all(link, data, size);
    // With neither a port nor a file set, the write reports false, so unsent bytes are never
    // counted as written.
    return s.file && std::fwrite(data, 1, size, s.file) == size;
}

void staging_close(Link& link) {
    StagingStream& s = link.staging_stream;
    if (s.file) std::fclose(s.file);
    s = StagingStream{};
}
