#pragma once
// Random sources. Draws use an unseeded source; tests and the repeatable probes
// pass their own. Everything here gives the same numbers natively and in
// WebAssembly for the same seed (no std distributions, which differ between
// standard libraries).
#include <cstdint>
#include <functional>
#include <vector>

namespace zel {

// Fills `out` with bytes from the operating system's cryptographic source
// (getentropy natively, crypto.getRandomValues in WebAssembly).
void cryptoRandomBytes(std::uint8_t* out, std::size_t count);

using ByteSource = std::function<void(std::uint8_t* out, std::size_t count)>;

}  // namespace zel
