/*
 * Builds the bridge's success and failure JSON envelopes. Delivers their serialised text to the
 * host's callback as a strdup copy, or a fixed error text when serialising throws.
 */
#include "answers.hpp"

#include <cstring>
#include <string>

namespace quillmere::native_auth {

nlohmann::json failure_envelope(const Failure& failure) {
  return {{"ok", false}, {"error", {{"message", failure.message}, {"code", failure.code}}}};
}

nlohmann::json success_envelope(nlohmann::json value) {
  return {{"ok", true}, {"value", std::move(value)}};
}

void send(const nlohmann::json& envelope, quillmere_social_auth_callback callback, void* context) {
  std::string text;
  try {
    text = envelope.dump();
  } catch (const nlohmann::json::exception&) {
    text = kSerializationErrorText;
  }
  callback(context, strdup(text.c_str()));
}

}  // namespace quillmere::native_auth
