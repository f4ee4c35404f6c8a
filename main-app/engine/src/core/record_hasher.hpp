#pragma once
// RecordHasher: content hashes of records (standings rows, tournament
// summaries, export records), SHA-1 as 40 lower-case hexadecimal digits.
//
// The record's text is its JSON as JavaScript's JSON.stringify writes it
// (util/js_json.hpp: fields in the record's order, no white space), with the
// record's own top-level `hash` field left out. The digest is fed one byte per
// character: a character U+0000..U+00FF enters as that one byte; a character
// above U+00FF enters as its UTF-8 bytes (only reproducibility within the
// system matters for those).
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "util/json.hpp"

namespace zel {

class RecordHasher {
 public:
  // Gives the text to hash instead of the record's JSON text.
  using Serializer = std::function<std::string(const Json& record)>;

  static std::string hashObject(const Json& record, const Serializer& serializer = nullptr);
  // Sets `hash` (in place when the record has one, else as its last field).
  static Json& assignHash(Json& record, const Serializer& serializer = nullptr);
  static std::string hashString(std::string_view text);

  // The bytes the digest is fed for a UTF-8 text (exposed for tests).
  static std::string digestBytes(std::string_view text);
};

}  // namespace zel
