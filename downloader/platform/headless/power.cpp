/*
 * Records requested power actions in the loop state without carrying them out, and returns the
 * answer a test has set.
 */
#include "platform/power.h"

#include "platform/headless/loop_state.h"

namespace qlm::platform {

bool RequestPowerAction(PowerAction action) {
  auto& L = headless::Loop();
  L.powerRequests.push_back(action);
  return L.powerAnswer;
}

namespace headless {
const std::vector<PowerAction>& PowerRequests() {
  return Loop().powerRequests;
}
void SetPowerAnswer(bool granted) {
  Loop().powerAnswer = granted;
}
}  // namespace headless

}  // namespace qlm::platform
