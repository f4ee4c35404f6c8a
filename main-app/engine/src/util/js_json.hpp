#pragma once
// JSON text exactly as JavaScript's JSON.stringify(value) writes it (no white
// space), for texts that must agree with what the web application would
// produce: record hashes and exports.
//
// Where nlohmann's dump() differs and this writer follows JavaScript:
//  - numbers: shortest round-trip digits in ECMAScript Number::toString form
//    (1.0 -> "1", 1e21 -> "1e+21", 1e-7 -> "1e-7", 0.000001 -> "0.000001",
//    -0 -> "0"); integers beyond 2^53 are written as the double JavaScript
//    would hold; NaN and infinities -> "null";
//  - object keys: array-index keys ("0", "1", ... below 2^32 - 1, canonical
//    decimal) first in ascending numeric order, then the other keys in the
//    record's order, as JavaScript objects enumerate them.
// Strings are escaped as JSON.stringify does: \" \\ \b \f \n \r \t, other
// control characters as \u00xx (lower-case hex), everything else as is.
#include <cstdint>
#include <string>

#include "util/json.hpp"

namespace zel {

std::string jsonStringify(const Json& value);

// Number::toString of a double (shortest round-trip form).
std::string jsNumberToString(double value);

// Appends `text` as a JSON string literal, escaped as JSON.stringify escapes it.
void appendJsonString(const std::string& text, std::string& out);

// Whether `key` is an array index in JavaScript's sense (canonical decimal
// below 2^32 - 1); such keys come first, in numeric order, in an object's text.
bool isJsArrayIndex(const std::string& key, std::uint64_t& index);

}  // namespace zel
