// The WebAssembly module's exports: the engine's command dispatch, taking its
// arguments either as a string (`call`) or as UTF-8 bytes the facade has
// written into the module's memory (`callUtf8`), and the way back to the
// facade for the draws that ask it a question while they run.
//
// `callUtf8` spares the string conversion on the way in, which for a replayed
// log of megabytes costs more than the JSON parsing: the facade encodes the
// argument text straight into a buffer it takes with `_malloc` and frees with
// `_free` after the call.
//
// The answer goes to JavaScript as a string decoded straight from the
// engine's memory (a view on it, read by a TextDecoder), so that no memory is
// allocated in the module on the way out: the answer to an allocation failure
// is a fixed text that must reach the page even when the module's memory is
// exhausted.
#include <emscripten.h>
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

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

const emscripten::val& decoder() {
  static const emscripten::val instance = emscripten::val::global("TextDecoder").new_(emscripten::val("utf-8"));
  return instance;
}

emscripten::val answerOf(std::string_view name, std::string_view argsJson) {
  const emscripten::val& utf8 = decoder();  // made before the command runs
  const char* text = zel::bridge::answer(name, argsJson);
  const auto* bytes = reinterpret_cast<const unsigned char*>(text);
  return utf8.call<emscripten::val>("decode", emscripten::val(emscripten::typed_memory_view(std::strlen(text), bytes)));
}

emscripten::val call(const std::string& name, const std::string& argsJson) { return answerOf(name, argsJson); }

// The arguments are `argsLength` bytes of UTF-8 at `argsAt` in the module's memory, owned by the
// caller for the length of the call.
emscripten::val callUtf8(const std::string& name, std::uintptr_t argsAt, std::size_t argsLength) {
  return answerOf(name, std::string_view(reinterpret_cast<const char*>(argsAt), argsLength));
}

}  // namespace

EMSCRIPTEN_BINDINGS(zel_engine) {
  zel::draw::bridgeargs::setFacadeCallback(&zel_draw_facade_callback);
  emscripten::function("call", &call);
  emscripten::function("callUtf8", &callUtf8);
}
