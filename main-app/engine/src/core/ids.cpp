/*
 * Makes two kinds of id. Random ones are a fixed prefix plus characters drawn until enough bytes
 * were usable; team ids are computed from the members alone, so the same members in any order give
 * the same id.
 */
#include "core/ids.hpp"

#include <algorithm>
#include <array>

#include "core/record.hpp"
#include "util/errors.hpp"

namespace zel {

namespace {
constexpr std::string_view kAlphabet = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
// Bytes at or above the largest multiple of 62 below 256 are redrawn so that
// every character is equally likely.
constexpr unsigned kAcceptBelow = 256 - 256 % 62;  // 248
}  // namespace

std::string newId(const ByteSource& bytes) {
  std::string id = kIdPrefix;
  std::array<std::uint8_t, kIdRandomLength> buffer{};
  std::size_t missing = kIdRandomLength;
  while (missing > 0) {
    bytes(buffer.data(), missing);
    // The count is fixed before the loop because missing shrinks inside it.
    std::size_t drawn = missing;
    for (std::size_t i = 0; i < drawn; ++i) {
      // A refused byte leaves its place missing for the next draw: 247 gives 'z' (247 % 62 = 61),
      // 248 is drawn again.
      if (buffer[i] >= kAcceptBelow) continue;
      id.push_back(kAlphabet[buffer[i] % 62]);
      --missing;
    }
  }
  return id;
}

std::string newId() { return newId(cryptoRandomBytes); }

std::string teamId(const std::vector<std::optional<std::string>>& members) {
  if (members.size() == 1 && members[0]) return *members[0];
  std::vector<std::optional<std::string>> sorted = members;
  std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
    // Two missing members compare as equal, which the sort needs for a valid order.
    if (!a || !b) return a.has_value() && !b.has_value();
    return *a < *b;
  });
  std::string id;
  for (std::size_t i = 0; i < sorted.size(); ++i) {
    if (i) id.push_back('_');
    id += sorted[i] ? *sorted[i] : std::string("<null>");
  }
  return id;
}

}  // namespace zel
