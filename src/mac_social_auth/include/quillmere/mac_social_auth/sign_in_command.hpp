// The `mac_social_auth` command: a strict gate on both sides of the sign-in bridge. Requests that
// could not be a proper Google or Apple sign-in never reach the bridge; answers that could not
// have come from one never reach the page. Every failure is a bare snake_case code.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "quillmere/mac_social_auth/auth_addresses.hpp"
#include "quillmere/mac_social_auth/bridge_call.hpp"

namespace quillmere::social_auth {

inline constexpr std::string_view kCommandName = "mac_social_auth";

// Resolves the page's call with `payload` when `ok`, else rejects it with `payload` (a code text).
struct SignInReply {
  bool ok = false;
  nlohmann::json payload;

  static SignInReply success(nlohmann::json value) { return {true, std::move(value)}; }
  static SignInReply failure(std::string_view code) { return {false, std::string(code)}; }
};

// A checked request: the trimmed provider, and the untrimmed `args` as compact JSON text.
struct CheckedRequest {
  std::string provider;
  std::string text;
};

// The checks before the bridge: the request, or the code that refuses it.
struct RequestCheck {
  std::optional<CheckedRequest> request;
  std::string_view code;
};
RequestCheck check_request(const nlohmann::json& args,
                           const AuthAddresses& addresses = AuthAddresses::built_in());

// The answer-value check for a successful envelope.
SignInReply validate_result(std::string_view provider, const nlohmann::json& value,
                            const AuthAddresses& addresses = AuthAddresses::built_in());

// The checks after the bridge: what the page receives for this answer.
SignInReply read_answer(std::string_view provider, const BridgeAnswer& answer,
                        const AuthAddresses& addresses = AuthAddresses::built_in());

// The whole command; `done` is called exactly once, possibly before this returns.
void mac_social_auth(const nlohmann::json& args, const BridgeCall& call,
                     std::function<void(SignInReply)> done,
                     const AuthAddresses& addresses = AuthAddresses::built_in());

}  // namespace quillmere::social_auth
