// The WebAssembly module's only export: the engine's command dispatch.
//
// The answer goes to JavaScript as a string decoded straight from the
// engine's memory (a view on it, read by a TextDecoder), so that no memory is
// allocated in the module on the way out: the answer to an allocation failure
// is a fixed text that must reach the page even when the module's memory is
// exhausted.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <cstring>
#include <string>

#include "bridge/registry.hpp"

namespace {

const emscripten::val& decoder() {
  static const emscripten::val instance = emscripten::val::global("TextDecoder").new_(emscripten::val("utf-8"));
  return instance;
}

emscripten::val call(const std::string& name, const std::string& argsJson) {
  const emscripten::val& utf8 = decoder();  // made before the command runs
  const char* text = zel::bridge::answer(name, argsJson);
  const auto* bytes = reinterpret_cast<const unsigned char*>(text);
  return utf8.call<emscripten::val>("decode", emscripten::val(emscripten::typed_memory_view(std::strlen(text), bytes)));
}

}  // namespace

EMSCRIPTEN_BINDINGS(zel_engine) { emscripten::function("call", &call); }
