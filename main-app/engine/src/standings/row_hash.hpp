#pragma once
// The hash of a standings row, equal to RecordHasher::hashObject(row) (SHA-1
// of the row's JSON.stringify text without its top-level `hash`), written
// without the general writer's detours: numbers with at most two decimals
// (every rounded statistic) are formatted directly, the text goes into one
// reused buffer, and a plain-ASCII text is digested as it is.
#include <string>

#include "util/json.hpp"

namespace zel::standings {

class RowHasher {
 public:
  std::string hash(const Json& row);
  // The text that is hashed (exposed for tests).
  const std::string& text(const Json& row);

 private:
  std::string buffer_;
};

// JSON.stringify's text of a number (NaN and infinities as null).
void appendJsNumber(double value, std::string& out);

}  // namespace zel::standings
