/*
 * Copies the unit's configuration parameters between the unit and a file over the link. Reading
 * sends "RP", checks each reply line and stores it in "<target>.part". Only a complete, cleanly
 * closed list is renamed onto the target, and PartFile removes the part file on every other exit.
 * Writing reads the source twice: the first pass counts the valid lines for the progress bar, then
 * "WP" is sent and the second pass sends each valid line, ending with an empty line. A file with a
 * factory header must match the unit's model and serial, and the technician must confirm, before
 * anything is sent.
 */
#include "unit/configuration.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <utility>

#include "link/commands.h"
#include "link/connection.h"
#include "link/responsive_wait.h"
#include "output/log.h"
#include "output/status_shown.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/window.h"
#include "unit/parameter_lines.h"

namespace {
// The number of parameters a unit usually sends; the bar reaches its end there.
constexpr int expected_parameters = 166;
// How long each unit_read_line call may wait for a reply line.
constexpr uint32_t line_wait_ms = 5000;

// The list goes to a file beside the target, which replaces the target only
// once the list is complete.
struct PartFile {
    // While path is non-empty, discard removes the file. Callers clear it when the open failed, so
    // nothing is removed, and after the rename succeeded, so the target is kept.
    std::string path;
    std::FILE* file = nullptr;

    ~PartFile() { discard(); }
    void discard() {
        if (file) std::fclose(file);
        file = nullptr;
        if (!path.empty()) std::remove(path.c_str());
        path.clear();
    }
};

// The line's character at the fault position is read before the rule is examined. Rule 3 reports
// only the line's length and text; rule 1 adds the character and its hex value; any other rule
// adds the character. Every case returns 1, as the other failures do.
int refuse_line(Technician& technician, const LineFault& fault, const std::string& line) {
    const auto ch = static_cast<unsigned char>(line[fault.position]);
    technician.status("Problem reading HTAWS parameters\r");
    if (fault.rule == 3)
        technician.status(formatted("5: iRet = %d, \r\nwork = \"%s\"\r\n", static_cast<int>(line.size()), line.c_str()));
    else if (fault.rule == 1)
        technician.status(formatted("3: iRet = %d, i = %d, ch = \"%c\", ch(hex) = 0x%02x, \r\nwork = \"%s\"\r\n",
                              static_cast<int>(line.size()), static_cast<int>(fault.position), ch, ch, line.c_str()));
    else
        technician.status(formatted("4: iRet = %d, i = %d, ch = \"%c\", \r\nwork = \"%s\"\r\n", static_cast<int>(line.size()),
                              static_cast<int>(fault.position), ch, line.c_str()));
    log_write("Configuration File Transfer Error ... Abort Parameter Read");
    return 1;
}

// Without a stream error there is no errno to describe, so the message says the error is unknown.
// The message goes both to the status text and to a warning box.
int refuse_file_write(Technician& technician, int err, bool stream_error) {
    const std::string message = stream_error ? "File Write error: " + system_error_text(err) + "\n"
                                             : std::string("File Write error: <unknown error>\n");
    technician.status(message + "\r\n");
    technician.tell(message, "IO Error ...", BoxIcon::warning);
    return 1;
}

// std::filesystem::rename replaces an existing target file in one step. On failure the part file
// stays in place for PartFile to remove.
bool replace_target(const std::string& part, const std::string& target) {
    std::error_code ec;
    std::filesystem::rename(part, target, ec);
    if (!ec) return true;
    status_note("Could not replace '%s': %s\n", target.c_str(), ec.message().c_str());
    return false;
}
}  // namespace

int read_configuration(Link& link, Technician& technician, const std::string& target) {
    technician.status("Reading configuration from unit\r\n");
    PartFile part;
    part.path = target + ".part";
    // A part path too long for the platform is refused before opening. Clearing it keeps the
    // destructor from removing anything.
    if (!path_fits(part.path)) {
        part.path.clear();
        status_note("strerror says open error: %s\n", path_too_long_message(target).c_str());
        return 1;
    }
    errno = 0;
    part.file = std::fopen(part.path.c_str(), "w");
    if (!part.file) {
        const int err = errno;
        part.path.clear();
        status_note("strerror says open error: %s\n", system_error_text(err).c_str());
        return 1;
    }
    if (!wait_responsive(link, 500) || !unit_send_command(link, "RP\r\n")) return 1;
    int stored = 0;
    int shown = 0;
    char reply[parameter_line_limit + 2];
    for (;;) {
        const int length = unit_read_line(link, reply, sizeof reply, line_wait_ms);
        // An abort, a failed read or a refused line all return while the part file is open.
        // PartFile then closes and removes it, and the target keeps its old contents.
        if (link.abort_requested) return 1;
        if (length < 0) return 1;
        // An empty reply line ends the list.
        if (length == 0) break;
        const std::string line(reply, static_cast<std::size_t>(length));
        if (const LineFault fault = check_parameter_line(line); fault.rule != 0) return refuse_line(technician, fault, line);
        status_note("%s\r\n", line.c_str());
        // The bar runs in thousandths of expected_parameters: 83 stored lines show 83 * 1000 / 166
        // = 500. After a computed value passes 1000, the bar is no longer updated.
        if (shown <= 1000) {
            shown = stored * 1000 / expected_parameters;
            technician.bar(shown);
        }
        errno = 0;
        std::fputs(line.c_str(), part.file);
        std::fputc('\n', part.file);
        // errno was cleared before the writes, so what ferror finds is reported with its own
        // errno.
        if (std::ferror(part.file)) return refuse_file_write(technician, errno, true);
        ++stored;
    }
    technician.status("Done reading configuration\r\n");
    errno = 0;
    // Closing flushes the buffered lines, so a close failure is a write failure too. errno of 0 is
    // reported as an unknown error.
    const bool closed = std::fclose(part.file) == 0;
    part.file = nullptr;
    if (!closed) return refuse_file_write(technician, errno, errno != 0);
    if (!replace_target(part.path, target)) return 1;
    // Cleared after the rename, so the destructor has nothing left to remove.
    part.path.clear();
    return 0;
}

namespace {
// Compares only the first prefix.size() characters, ignoring case per byte: "Universal-1" matches
// "UNIVERSAL".
bool starts_with_nocase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    return true;
}

void config_file_error(Technician& technician, const char* text) {
    log_write(text);
    technician.tell(text, "CONFIGURATION FILE ERROR", BoxIcon::error);
}

// The header's model and serial checks and the technician's confirmation.
bool factory_file_accepted(Technician& technician, std::string_view header, const ConfigurationWrite& write) {
    // The model is matched as a prefix of everything after "ModelID=". A header with
    // "ModelID=abc100" therefore accepts a unit model "ABC", case aside.
    const std::string_view model = header.substr(header.find("ModelID=") + 8);
    if (!starts_with_nocase(model, write.model)) {
        config_file_error(technician,
            "Selected configuration file is incompatible with the connected unit model.\n"
            "Configuration file upload aborted.");
        return false;
    }
    const std::string serial_text(header.substr(header.find("Serial=") + 7));
    // The serial is read as hexadecimal up to the first non-hex character: "1A2F;..." gives
    // 0x1A2F. Serial text starting with "UNIVERSAL" passes any unit.
    const unsigned long serial = std::strtoul(serial_text.c_str(), nullptr, 16);
    if (serial != write.serial && !starts_with_nocase(serial_text, "UNIVERSAL")) {
        config_file_error(technician,
            "Selected configuration file is incompatible with the connected unit serial number.\n"
            "Configuration file upload aborted.");
        return false;
    }
    // Only an explicit Yes lets a factory file through.
    return technician.ask(
               "You are about to update the Factory Settings.\nDoing this may make your unit inoperable.\n"
               "This operation should be performed only under \nthe explicit direction of the Veltra factory.\n\n"
               "Do you wish to update the Factory Settings?",
               "FACTORY SETTING OVERWRITE", BoxButtons::yes_no, BoxIcon::warning) == BOX_YES;
}
}  // namespace

// Returns 0 when every valid line and the closing empty line were sent, and 1 on any failure. An
// unopenable source returns 1 without a message.
int write_configuration(Link& link, Technician& technician, const ConfigurationWrite& write) {
    std::FILE* file = std::fopen(write.source.c_str(), "r");
    if (!file) return 1;
    std::string first;
    read_parameter_line(file, first);
    const bool factory = is_factory_header(first);
    if (factory && !factory_file_accepted(technician, first, write)) {
        std::fclose(file);
        return 1;
    }
    int count = 0;
    // Only the first line was read for the header test; the file is rewound so the count starts
    // from the top.
    std::rewind(file);
    // Lines that fail the validity rule are skipped, not sent: the bar's end
    // belongs to the last line that goes out.
    for_each_sent_line(file, factory, [&](std::string_view line) {
        if (check_parameter_line(line).rule == 0) ++count;
        return true;
    });
    std::fclose(file);

    // The unit is contacted only after the counting pass has finished and the file is closed.
    if (!connect_unit(link) || !unit_send_command(link, "WP\r\n")) return 1;
    technician.status(write.current_generation ? "Sending configuration to unit\r\n" : "Writing configuration to unit\r\n");

    file = std::fopen(write.source.c_str(), "r");
    if (!file) return 1;
    int sent = 0;
    bool written = true;
    for_each_sent_line(file, factory, [&](std::string_view line) {
        if (const LineFault fault = check_parameter_line(line); fault.rule != 0) {
            report_ignored_line(line, fault);
            return true;
        }
        const std::string text(line);
        written = unit_send_command(link, "%s\r\n", text.c_str());
        if (!written) return false;
        // With count 5, the lines sent show 0, 250, 500, 750 and 1000. With one line or none, the
        // bar stays at 0 to avoid dividing by zero.
        if (count > 1) technician.bar(sent * 1000 / (count - 1));
        else technician.bar(0);
        ++sent;
        status_note("%s\r\n", text.c_str());
        // A short wait between lines lets the unit keep up. A false result stops sending further
        // lines.
        return wait_responsive(link, 10);
    });
    std::fclose(file);
    if (!written || link.abort_requested) return 1;
    if (write.current_generation) {
        technician.status("Writing to configuration module\r\n");
        technician.status("This may take a minute...\r\n");
    } else {
        technician.status("Done writing configuration, waiting for reply...\r\n");
    }
    // The empty line ends the list, and its send decides the result.
    return unit_send_command(link, "\r\n") ? 0 : 1;
}
