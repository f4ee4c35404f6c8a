/*
 * Holds the one function pointer through which the engine asks the facade a yes-or-no question,
 * and translates its integer answers into a bool or an EngineError. setFacadeCallback() must have
 * run before callFacade(), which otherwise throws.
 */
#include "bridge/draw_args.hpp"

namespace zel::draw::bridgeargs {

namespace {
FacadeCallback& installed() {
  static FacadeCallback callback = nullptr;
  return callback;
}
}  // namespace

void setFacadeCallback(FacadeCallback callback) { installed() = callback; }

bool callFacade(const std::string& kind, const Json& payload) {
  if (!installed()) throw EngineError("The " + kind + " callback is only available through the facade");
  const std::string text = payload.dump();
  const int answer = installed()(kind.c_str(), text.c_str());
  // Must come before the general test for negative answers, which would hide this more exact
  // message.
  if (answer == -2) throw EngineError("No " + kind + " callback was installed for this command");
  if (answer < 0) throw EngineError("The " + kind + " callback failed");
  return answer == 1;
}

}  // namespace zel::draw::bridgeargs
