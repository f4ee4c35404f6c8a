// Semantic versions (MAJOR.MINOR.PATCH[-pre][+build]) and their precedence.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zel::semver {

struct Version {
  uint64_t major = 0, minor = 0, patch = 0;
  std::vector<std::string> pre;  // dot-separated identifiers; empty for a release
};

// Empty when the text is not a semantic version (a leading "v" is accepted).
std::optional<Version> parse(std::string_view text);

// <0, 0, >0 by semantic-version precedence (build metadata ignored).
int compare(const Version& a, const Version& b);

}  // namespace zel::semver
