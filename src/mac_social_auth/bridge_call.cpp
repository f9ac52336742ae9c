#include "quillmere/mac_social_auth/bridge_call.hpp"

#include <cstring>
#include <memory>

#include <quillmere/auth/social_auth_bridge.h>

namespace quillmere::social_auth {

namespace {

// One call's waiting record: the request copy stays alive until the answer has arrived. Dropped
// without an answer, it ends the call as closed.
struct PendingCall {
  std::string request;
  void (*release)(char*);
  BridgeAnswerFn on_answer;

  ~PendingCall() {
    if (on_answer) on_answer({BridgeAnswer::End::closed, {}});
  }
};

}  // namespace

void call_bridge(const BridgeEntries& entries, std::string request_text, BridgeAnswerFn on_answer) {
  if (request_text.find('\0') != std::string::npos) {
    on_answer({BridgeAnswer::End::invalid_request, {}});
    return;
  }
  std::unique_ptr<PendingCall> pending(
      new PendingCall{std::move(request_text), entries.release, std::move(on_answer)});
  const char* request = pending->request.c_str();
  // From here the box belongs to the callback, which may run before submit returns.
  entries.submit(request, &receive_response, pending.release());
}

void receive_response(void* context, char* answer) noexcept {
  if (context == nullptr) return;
  std::unique_ptr<PendingCall> pending(static_cast<PendingCall*>(context));
  BridgeAnswer received{BridgeAnswer::End::answered, {}};
  if (answer != nullptr) {
    received.bytes.assign(answer, std::strlen(answer));
    pending->release(answer);
  }
  BridgeAnswerFn on_answer = std::move(pending->on_answer);
  pending->on_answer = nullptr;
  on_answer(std::move(received));
}

BridgeCall sign_in_bridge_call() {
  return [](std::string request_text, BridgeAnswerFn on_answer) {
    call_bridge({&quillmere_mac_social_auth, &quillmere_mac_social_auth_free},
                std::move(request_text), std::move(on_answer));
  };
}

}  // namespace quillmere::social_auth
