// Verification of minisign signatures (prehashed "ED" and legacy "Ed") with libsodium.
#pragma once

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace zel::minisign {

struct Error : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct PublicKey {
  std::array<uint8_t, 8> key_id{};
  std::array<uint8_t, 32> key{};
};

// The text of a public-key file ("untrusted comment: ..." then the base64 line),
// or the base64 line alone. Throws Error.
PublicKey parse_public_key(std::string_view text);

// Verifies the signature file text over `data`, including the trusted comment's
// global signature. Returns the trusted comment; throws Error with the reason.
std::string verify(const PublicKey& key, std::string_view signature_text, std::string_view data);

// Standard base64 (with padding); throws Error on malformed input.
std::string base64_decode(std::string_view text);

}  // namespace zel::minisign
