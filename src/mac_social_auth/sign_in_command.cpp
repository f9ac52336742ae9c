/*
 * Checks a sign-in request from the page, forwards it to the native bridge and turns the bridge's
 * JSON answer into a success or failure reply. check_request accepts only "google" with an
 * authorization address the command rules allow, or "apple" with a nonce that passes
 * is_sha256_hex. It keeps the whole untrimmed arguments as the text to send. read_answer checks
 * the envelope's "ok", "value" and "error" fields, and validate_result checks the value for each
 * provider. mac_social_auth chains these steps: it calls done directly on refusal, and otherwise
 * from the continuation it hands to the bridge.
 */
#include "quillmere/mac_social_auth/sign_in_command.hpp"

#include "quillmere/mac_social_auth/command_address_rules.hpp"
#include "quillmere/mac_social_auth/text.hpp"

namespace quillmere::social_auth {

namespace {

using json = nlohmann::json;

// The text under `key` when `object` is an object holding a string there.
const std::string* string_at(const json& object, const char* key) {
  if (!object.is_object()) return nullptr;
  auto found = object.find(key);
  if (found == object.end() || !found->is_string()) return nullptr;
  // The pointer points into object and stays valid only while that JSON value lives unchanged.
  return found->get_ptr<const std::string*>();
}

RequestCheck refused(std::string_view code) { return {std::nullopt, code}; }

}  // namespace

RequestCheck check_request(const json& args, const AuthAddresses& addresses) {
  const std::string* provider_text = string_at(args, "provider");
  // The view points into args. The tests show that surrounding white space, U+3000 included, is
  // trimmed, but the comparison stays case-sensitive, so "Google" is refused.
  std::string_view provider = provider_text ? trim_white_space(*provider_text) : std::string_view();
  if (provider != "google" && provider != "apple") return refused("invalid_provider");

  if (provider == "apple") {
    const std::string* nonce = string_at(args, "nonce");
    if (!nonce || !is_sha256_hex(trim_white_space(*nonce))) return refused("invalid_nonce");
  } else {
    const std::string* address = string_at(args, "authorizationUrl");
    // Blankness is checked on the raw text; only then does the trimmed address go to the command
    // rules.
    if (!address || is_blank(*address) ||
        !valid_google_authorization_url(trim_white_space(*address), addresses)) {
      return refused("invalid_authorization_url");
    }
  }

  std::string text;
  try {
    // The text carries the original, untrimmed arguments, extra keys included. dump throws on a
    // string that is not valid UTF-8, and that becomes invalid_request.
    text = args.dump();
  } catch (const json::exception&) {
    return refused("invalid_request");
  }
  // The provider is copied here because the view points into args.
  return {CheckedRequest{std::string(provider), std::move(text)}, {}};
}

SignInReply validate_result(std::string_view provider, const json& value,
                            const AuthAddresses& addresses) {
  if (provider == "apple") {
    const std::string* token = string_at(value, "idToken");
    // Only emptiness is checked, so a token of one space passes. The whole value, not just the
    // token, goes back to the page.
    if (!token || token->empty()) return SignInReply::failure("apple_token_missing");
    return SignInReply::success(value);
  }
  if (provider == "google") {
    const std::string* callback = string_at(value, "callbackUrl");
    if (!callback) return SignInReply::failure(kInvalidAuthCallback);
    // validate_callback_url returns a code only on refusal.
    if (auto code = validate_callback_url(*callback, addresses)) return SignInReply::failure(*code);
    return SignInReply::success(value);
  }
  return SignInReply::failure("invalid_provider");
}

SignInReply read_answer(std::string_view provider, const BridgeAnswer& answer,
                        const AuthAddresses& addresses) {
  switch (answer.end) {
    case BridgeAnswer::End::invalid_request:
      return SignInReply::failure("invalid_request");
    case BridgeAnswer::End::closed:
      return SignInReply::failure("bridge_closed");
    case BridgeAnswer::End::answered:
      break;
  }
  // With exceptions off, unparsable bytes give a discarded value. That value is not an object, so
  // it reads as invalid_response.
  json envelope = json::parse(answer.bytes, nullptr, false);
  if (!envelope.is_object()) return SignInReply::failure("invalid_response");
  auto ok = envelope.find("ok");
  if (ok == envelope.end() || !ok->is_boolean()) return SignInReply::failure("invalid_response");

  auto value_at = envelope.find("value");
  // A null "value" or "error" counts as absent.
  bool has_value = value_at != envelope.end() && !value_at->is_null();
  auto error_at = envelope.find("error");
  bool has_error = error_at != envelope.end() && !error_at->is_null();
  // An error without a string code is refused even when ok is true, which also makes the
  // dereference of its code below valid.
  if (has_error && !string_at(*error_at, "code")) return SignInReply::failure("invalid_response");

  if (ok->get<bool>()) {
    if (!has_value) return SignInReply::failure("missing_response_value");
    return validate_result(provider, *value_at, addresses);
  }
  if (!has_error) return SignInReply::failure("native_auth_failed");
  return SignInReply::failure(*string_at(*error_at, "code"));
}

void mac_social_auth(const json& args, const BridgeCall& call,
                     std::function<void(SignInReply)> done, const AuthAddresses& addresses) {
  RequestCheck check = check_request(args, addresses);
  if (!check.request) {
    done(SignInReply::failure(check.code));
    return;
  }
  // The continuation owns the provider and a copy of addresses, so neither has to outlive this
  // call.
  call(std::move(check.request->text),
       [provider = std::move(check.request->provider), addresses, done = std::move(done)](
           BridgeAnswer answer) { done(read_answer(provider, answer, addresses)); });
}

}  // namespace quillmere::social_auth
