/*
 * Adapts a bridge's entry pair to BridgeCall. The request goes to app::submit_to_bridge, and its
 * outcome is turned into a BridgeAnswer before it reaches the caller's callback.
 */
#include "quillmere/mac_social_auth/bridge_call.hpp"

#include <utility>
#include <variant>

#include <quillmere/auth/social_auth_bridge.h>

namespace quillmere::social_auth {

namespace {

// A string outcome is the answer text. A NUL-holding request maps to invalid_request, and
// bridge_closed or any other failure value falls out of the switch to closed.
BridgeAnswer to_answer(app::BridgeOutcome outcome) {
  if (auto* bytes = std::get_if<std::string>(&outcome)) return {BridgeAnswer::End::answered, std::move(*bytes)};
  switch (std::get<app::BridgeFailure>(outcome)) {
    case app::BridgeFailure::request_contains_nul:
      return {BridgeAnswer::End::invalid_request, {}};
    case app::BridgeFailure::bridge_closed:
      break;
  }
  return {BridgeAnswer::End::closed, {}};
}

}  // namespace

BridgeCall bridge_call(app::BridgeEntries entries) {
  // entries is copied into the call, and each on_answer is moved into the completion so it lives
  // until the outcome arrives.
  return [entries](std::string request_text, BridgeAnswerFn on_answer) {
    app::submit_to_bridge(entries, std::move(request_text),
                          [on_answer = std::move(on_answer)](app::BridgeOutcome outcome) {
                            on_answer(to_answer(std::move(outcome)));
                          });
  };
}

BridgeCall sign_in_bridge_call() {
  return bridge_call({&quillmere_mac_social_auth, &quillmere_mac_social_auth_free});
}

}  // namespace quillmere::social_auth
