/*
 * Parses semantic version text and orders two parsed versions. Parsing strips the text from the
 * outside in: the v prefix, the build metadata, the pre-release identifiers, and finally the three
 * core numbers. The comparison relies on the leading-zero rule enforced while parsing.
 */
#include "lib/semver.hpp"

#include <charconv>

namespace zel::semver {

namespace {

bool numeric(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// Accepts "0" but not "01". A number beyond uint64_t makes from_chars report an error, so it is
// refused rather than wrapped.
bool parse_number(std::string_view s, uint64_t& out) {
  if (!numeric(s) || (s.size() > 1 && s[0] == '0')) return false;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), out);
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

bool identifier_ok(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s) {
    const bool ok = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
    if (!ok) return false;
  }
  return !(numeric(s) && s.size() > 1 && s[0] == '0');
}

std::vector<std::string_view> split(std::string_view s, char sep) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  // Empty parts are kept: "1..2" gives "1", "" and "2", and the callers reject the empty one.
  while (true) {
    const size_t pos = s.find(sep, start);
    parts.push_back(s.substr(start, pos == std::string_view::npos ? std::string_view::npos : pos - start));
    if (pos == std::string_view::npos) break;
    start = pos + 1;
  }
  return parts;
}

}  // namespace

std::optional<Version> parse(std::string_view text) {
  if (!text.empty() && text[0] == 'v') text.remove_prefix(1);
  // Metadata is cut first because it may contain a dash: in 1.0.0+a-b the dash does not start a
  // pre-release.
  if (const size_t plus = text.find('+'); plus != std::string_view::npos) {
    for (auto id : split(text.substr(plus + 1), '.')) {
      if (id.empty()) return std::nullopt;
      for (char c : id) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-')) {
          return std::nullopt;
        }
      }
    }
    text = text.substr(0, plus);
  }
  Version v;
  // Only the first dash separates, so 1.0.0-rc-1.2 has the identifiers "rc-1" and "2".
  if (const size_t dash = text.find('-'); dash != std::string_view::npos) {
    for (auto id : split(text.substr(dash + 1), '.')) {
      if (!identifier_ok(id)) return std::nullopt;
      v.pre.emplace_back(id);
    }
    text = text.substr(0, dash);
  }
  const auto core = split(text, '.');
  if (core.size() != 3) return std::nullopt;
  if (!parse_number(core[0], v.major) || !parse_number(core[1], v.minor) || !parse_number(core[2], v.patch)) {
    return std::nullopt;
  }
  return v;
}

int compare(const Version& a, const Version& b) {
  if (a.major != b.major) return a.major < b.major ? -1 : 1;
  if (a.minor != b.minor) return a.minor < b.minor ? -1 : 1;
  if (a.patch != b.patch) return a.patch < b.patch ? -1 : 1;
  if (a.pre.empty() || b.pre.empty()) {
    if (a.pre.empty() && b.pre.empty()) return 0;
    return a.pre.empty() ? 1 : -1;  // a release ranks above its pre-releases
  }
  for (size_t i = 0; i < a.pre.size() && i < b.pre.size(); ++i) {
    const std::string& x = a.pre[i];
    const std::string& y = b.pre[i];
    const bool nx = numeric(x), ny = numeric(y);
    if (nx && ny) {
      // Without leading zeros the longer digit string is the larger number, so 9 ranks below 10
      // and no conversion can overflow.
      if (x.size() != y.size()) return x.size() < y.size() ? -1 : 1;
      if (x != y) return x < y ? -1 : 1;
    } else if (nx != ny) {
      return nx ? -1 : 1;  // numeric identifiers rank below alphanumeric ones
    } else if (x != y) {
      return x < y ? -1 : 1;
    }
  }
  // All shared identifiers are equal here, so the longer list wins: 1.0.0-rc ranks below
  // 1.0.0-rc.1.
  if (a.pre.size() == b.pre.size()) return 0;
  return a.pre.size() < b.pre.size() ? -1 : 1;
}

}  // namespace zel::semver
