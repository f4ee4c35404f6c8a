#include "bridge/draw_args.hpp"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

// The facade sets globalThis.zelDrawCallback for the one command that passes a
// callback and removes it afterwards. 1: yes, 0: no, -1: the callback threw
// (the facade keeps its error and raises it once the command has answered).
// The body is JavaScript: clang-format must leave it alone.
// clang-format off
EM_JS(int, zel_draw_facade_callback, (const char* kind, const char* payload), {
  var callback = globalThis.zelDrawCallback;
  if (typeof callback !== 'function') return -2;
  try {
    return callback(UTF8ToString(kind), UTF8ToString(payload)) ? 1 : 0;
  } catch (e) {
    return -1;
  }
});
// clang-format on
#endif

namespace zel::draw::bridgeargs {

bool callFacade(const std::string& kind, const Json& payload) {
#ifdef __EMSCRIPTEN__
  const std::string text = payload.dump();
  const int answer = zel_draw_facade_callback(kind.c_str(), text.c_str());
  if (answer == -2) throw EngineError("No " + kind + " callback was installed for this command");
  if (answer < 0) throw EngineError("The " + kind + " callback failed");
  return answer == 1;
#else
  (void)payload;
  throw EngineError("The " + kind + " callback is only available through the facade");
#endif
}

}  // namespace zel::draw::bridgeargs
