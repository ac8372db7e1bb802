#pragma once
#include <cstddef>
#include <cstdint>

#include "link/link.h"

// The bytes the unit sends on the next opened port.
void fuzz_port_feed(const uint8_t* data, std::size_t size);

// Feeds the unit's bytes and opens `link`'s port to them.
void fuzz_unit_connect(Link& link, const uint8_t* data, std::size_t size);
