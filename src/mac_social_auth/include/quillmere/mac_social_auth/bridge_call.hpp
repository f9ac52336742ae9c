// The sign-in command's view of one call into a bridge: the request text goes out through the
// host's bridge convention (quillmere/app/native_bridge.hpp) and the one answer comes back as a
// BridgeAnswer.
#pragma once

#include <functional>
#include <string>

#include <quillmere/app/native_bridge.hpp>

namespace quillmere::social_auth {

struct BridgeAnswer {
  enum class End { answered, invalid_request, closed };
  End end = End::answered;
  std::string bytes;  // the answer text when answered (empty for a null answer)
};

using BridgeAnswerFn = std::function<void(BridgeAnswer)>;
// Sends one request text to a bridge and answers exactly once.
using BridgeCall = std::function<void(std::string request_text, BridgeAnswerFn on_answer)>;

// The call through any bridge's entry pair. A text holding a NUL byte is not sent: the answer is
// `invalid_request` at once.
BridgeCall bridge_call(app::BridgeEntries entries);

// The call through `quillmere_mac_social_auth` / `quillmere_mac_social_auth_free`.
BridgeCall sign_in_bridge_call();

}  // namespace quillmere::social_auth
