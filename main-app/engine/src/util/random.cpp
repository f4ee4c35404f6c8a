#include "util/random.hpp"

#include <unistd.h>

#include <stdexcept>

namespace zel {

void cryptoRandomBytes(std::uint8_t* out, std::size_t count) {
  // getentropy gives at most 256 bytes per call.
  while (count > 0) {
    std::size_t chunk = count > 256 ? 256 : count;
    if (getentropy(out, chunk) != 0) throw std::runtime_error("No cryptographic random source available");
    out += chunk;
    count -= chunk;
  }
}

}  // namespace zel
