// The WebAssembly module's only export: the engine's command dispatch.
#include <emscripten/bind.h>

#include <string>

#include "bridge/registry.hpp"

namespace {
std::string call(const std::string& name, const std::string& argsJson) { return zel::bridge::dispatch(name, argsJson); }
}  // namespace

EMSCRIPTEN_BINDINGS(zel_engine) { emscripten::function("call", &call); }
