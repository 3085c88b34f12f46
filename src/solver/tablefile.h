#pragma once

#include <cstddef>
#include <cstdint>

// The checksum of a stored table, for a program that makes such a file with values of its
// own choosing (the tests do, to show what the reader does with values it cannot trust).
namespace quobble_solver {

// Where the header keeps the checksum, a 64-bit number in the machine's byte order.
constexpr std::size_t StoredChecksumOffset = 32;

// The checksum that Save writes into the file of these bytes (a whole header, its checksum
// ignored, then the values) and that Load compares with. Expects at least a header.
std::uint64_t StoredChecksum(const unsigned char* file, std::size_t size);

} // namespace quobble_solver
