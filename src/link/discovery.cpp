/*
 * Finds the unit's port by matching "Gadget Serial" in each listed port's description, optionally
 * only on link.only_port, and keeps the first one that opens. locate_unit_port retries this and
 * records the result in the link, and unit_port_listed later checks that the recorded name is
 * still listed.
 */
#include "link/discovery.h"

#include "link/responsive_wait.h"
#include "link/serial.h"
#include "platform/clock.h"
#include "platform/ports.h"
#include "platform/serial.h"

namespace {
constexpr int search_passes = 3;
constexpr uint32_t settle_ms = 100;
constexpr uint32_t pass_retry_ms = 250;
}  // namespace

bool is_gadget_port(const PortInfo& port) { return port.description.find("Gadget Serial") != std::string::npos; }

bool is_unit_port(const Link& link, const PortInfo& port) {
    return is_gadget_port(port) && (link.only_port.empty() || port.device == link.only_port);
}

SerialPort* find_gadget_port(Link& link, std::string& name) {
    for (const PortInfo& port : list_serial_ports()) {
        if (!is_unit_port(link, port)) continue;
        // A port another program holds does not open; the next one may.
        if (SerialPort* handle = serial_open(port.device)) {
            name = port.device;
            return handle;
        }
    }
    return nullptr;
}

bool probe_gadget_port(Link& link, std::string& name) {
    SerialPort* handle = find_gadget_port(link, name);
    if (!handle) return false;
    serial_close(handle);
    return true;
}

bool locate_unit_port(Link& link) {
    // 100 ms before the first pass and 250 ms after each failed one: at most 850 ms of waiting.
    wait_responsive(link, settle_ms);
    std::string name;
    for (int pass = 0; pass < search_passes; ++pass) {
        // The port is opened only to prove that it can be, then closed again; unit_open_port
        // reopens it by name.
        if (probe_gadget_port(link, name)) {
            link.port_name = name;
            link.port_found = true;
            link.current_link_seen = true;
            return true;
        }
        wait_responsive(link, pass_retry_ms);
    }
    link.port_found = false;
    return false;
}

bool unit_port_listed(const Link& link) {
    for (const PortInfo& port : list_serial_ports())
        if (port.device == link.port_name) return !port.device.empty();
    return false;
}
