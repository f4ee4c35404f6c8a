#pragma once
#include <optional>
#include <string>
#include <vector>

#include "util/random.hpp"

namespace zel {

inline constexpr const char* kIdPrefix = "zel:";
inline constexpr int kIdRandomLength = 13;
inline constexpr const char* NO_PARTNER_ENTRY_ID = "<zel-no-partner>";

// "zel:" followed by 13 characters drawn uniformly from 0-9, A-Z, a-z.
std::string newId();
std::string newId(const ByteSource& bytes);

// A team entry's id: member ids sorted ascending (missing members last) and
// joined with "_", a missing member written "<null>". One id comes back as is.
std::string teamId(const std::vector<std::optional<std::string>>& members);

}  // namespace zel
