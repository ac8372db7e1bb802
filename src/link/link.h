#pragma once
// The link to the unit: everything one run knows about the port and the
// conversation on it. The run owns one and hands it to every function of the
// link and to the procedures above it; nothing of it is process-wide. The
// run's exit sequence closes the port; the transfer page closes the staging
// stream it opened.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "records/load_record.h"

struct SerialPort;

// Where read_htaws_packet is between calls: from the DLE of one packet to its
// last check byte.
struct PacketReader {
    int type = 0;
    uint64_t expected = 0;  // payload and check bytes still to come
    uint64_t total = 0;     // payload length + 4
    uint32_t reg = 0;
    std::array<uint8_t, 4> check{};
    bool dle_pending = false;
};

// The staging stream: where the earlier-generation writers put their bytes.
// Either a staging file that is sent to the unit afterwards, or the port itself.
struct StagingStream {
    std::FILE* file = nullptr;
    bool to_port = false;
};

struct Link {
    Link() = default;
    // One port handle, one staging stream: a link is handed on, never copied.
    Link(const Link&) = delete;
    Link& operator=(const Link&) = delete;
    Link(Link&&) = default;
    Link& operator=(Link&&) = default;

    // The port.
    bool port_found = false;
    std::string port_name;
    // The one port the unit is looked for on; empty: every "Gadget Serial" port.
    std::string only_port;
    bool current_link_seen = false;  // set when a port is first found, kept for the run
    SerialPort* port_handle = nullptr;
    // The device vanished or stopped taking bytes since the port was opened:
    // every read and write fails at once until the port is opened again.
    bool port_failed = false;
    // What the port gave and the readers have not taken yet; a recording's
    // whole packet fits, so a packet costs the system one read or a few.
    std::array<uint8_t, 4096> rx_buffer{};
    std::size_t rx_count = 0;
    std::size_t rx_next = 0;
    // What the unit sent during the last write_multi_byte call, NAK and ACK
    // removed; bytes past block_reply_fill are zero.
    std::array<uint8_t, 512> block_reply{};
    std::size_t block_reply_fill = 0;
    std::vector<uint8_t> block_stage;   // one framed block of send_block
    std::vector<uint8_t> serial_stage;  // one framed block of send_block_serial
    StagingStream staging_stream;
    PacketReader packet;

    // The conversation.
    // The last reply line a procedure read.
    std::array<char, 256> unit_reply{};
    // Set when the user quits or a page ends, and when the unit cannot be
    // reached; every reply reader and load loop stops when it sees it.
    bool abort_requested = false;
    // The technician stopped a running procedure in this run (the transfer
    // page's Cancel or close, Ctrl-C on the command line): the run did not do
    // what was asked of it.
    bool procedure_cancelled = false;
    // Link speed of the earlier-generation protocol.
    uint32_t baud_setting = 115200;
    // A "RESET" went out in this run: the unit restarts by itself and is not
    // started again at exit.
    bool reset_sent = false;
    // How many went out, and the mode of the last (for the load history).
    unsigned resets_sent = 0;
    int last_reset_mode = -1;
    // The files the loads sent since the run's record began, each with the
    // load checksum handed the unit (for the load history).
    std::vector<RecordedFile> files_sent;
    // How many attempts the last connect_unit made before it gave up because
    // the unit never answered; 0 when it connected or was stopped.
    int unanswered_attempts = 0;
    // When the last body the unit took stopped short of its end (its clock's
    // milliseconds; 0 when it ended whole or was forgotten): the unit takes
    // every byte as part of it until it has dropped it.
    uint64_t body_cut_at = 0;
};
