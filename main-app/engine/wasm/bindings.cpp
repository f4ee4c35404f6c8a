// The WebAssembly module's only export: the engine's command dispatch, and the
// way back to the facade for the draws that ask it a question while they run.
#include <emscripten.h>
#include <emscripten/bind.h>

#include <string>

#include "bridge/draw_args.hpp"
#include "bridge/registry.hpp"

// The facade sets globalThis.zelDrawCallback for the one command that passes a
// callback and removes it afterwards. 1: yes, 0: no, -1: the callback threw
// (the facade keeps its error and raises it once the command has answered),
// -2: no callback installed. The body is JavaScript: clang-format must leave it alone.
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

namespace {
std::string call(const std::string& name, const std::string& argsJson) { return zel::bridge::dispatch(name, argsJson); }
}  // namespace

EMSCRIPTEN_BINDINGS(zel_engine) {
  zel::draw::bridgeargs::setFacadeCallback(&zel_draw_facade_callback);
  emscripten::function("call", &call);
}
