/*
 * Keeps the run's sent files in one file-wide list, in the order they were noted; files_sent
 * returns a reference that later notes change.
 */
#include "records/files_sent.h"

namespace {
std::vector<RecordedFile> g_files_sent;
}

void note_file_sent(const std::string& path, uint64_t size, uint32_t checksum) {
    note_file_sent(RecordedFile{path, size, checksum});
}

void note_file_sent(RecordedFile file) { g_files_sent.push_back(std::move(file)); }

const std::vector<RecordedFile>& files_sent() { return g_files_sent; }

void files_sent_forget() { g_files_sent.clear(); }
