#pragma once
// One JSON type for the whole engine. Records keep their field order (the
// record hasher and the exports depend on it), so the ordered variant is used.
#include <nlohmann/json.hpp>

namespace zel {
using Json = nlohmann::ordered_json;
}
