// The host side of one call into the sign-in bridge: the request text goes to the submit entry
// with a boxed one-shot answer; the bridge's callback copies the answer, releases it through the
// free entry and hands the bytes on.
#pragma once

#include <functional>
#include <string>

namespace quillmere::social_auth {

struct BridgeAnswer {
  enum class End { answered, invalid_request, closed };
  End end = End::answered;
  std::string bytes;  // the answer text when answered (empty for a null answer)
};

using BridgeAnswerFn = std::function<void(BridgeAnswer)>;
// Sends one request text to a bridge and answers exactly once.
using BridgeCall = std::function<void(std::string request_text, BridgeAnswerFn on_answer)>;

struct BridgeEntries {
  void (*submit)(const char* request, void (*callback)(void*, char*), void* context);
  void (*release)(char* answer);
};

// A text holding a NUL byte is not sent: the answer is `invalid_request` at once.
void call_bridge(const BridgeEntries& entries, std::string request_text, BridgeAnswerFn on_answer);

// The answer callback handed to the submit entry. A null context is ignored.
void receive_response(void* context, char* answer) noexcept;

// The call through `quillmere_mac_social_auth` / `quillmere_mac_social_auth_free`.
BridgeCall sign_in_bridge_call();

}  // namespace quillmere::social_auth
