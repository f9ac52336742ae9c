// The bridge's answer envelopes and their delivery to the host's callback.
#pragma once

#include <string_view>

#include <nlohmann/json.hpp>

#include "quillmere/auth/social_auth_bridge.h"

namespace quillmere::native_auth {

struct Failure {
  std::string_view code;
  std::string_view message;
};

namespace failures {
inline constexpr Failure kInvalidRequest{"invalid_request", "The native sign-in request was invalid."};
inline constexpr Failure kInProgress{"social_sign_in_in_progress", "Another sign-in request is already active."};
inline constexpr Failure kNoAnchor{"presentation_anchor_unavailable", "The app window is not available for sign-in."};
inline constexpr Failure kProviderRequired{"invalid_provider", "A sign-in provider is required."};
inline constexpr Failure kProviderUnsupported{"invalid_provider", "The sign-in provider is not supported."};
inline constexpr Failure kInvalidNonce{"invalid_nonce", "A SHA-256 Apple sign-in nonce is required."};
inline constexpr Failure kInvalidAuthorizationUrl{"invalid_authorization_url", "The Google authorization URL is invalid."};
inline constexpr Failure kStartFailed{"web_authentication_start_failed", "Google sign-in could not be started."};
inline constexpr Failure kInvalidCallback{"invalid_auth_callback", "Google sign-in returned an invalid callback."};
inline constexpr Failure kWebAuthenticationFailed{"web_authentication_failed", "Google sign-in could not be completed."};
inline constexpr Failure kCancelled{"social_sign_in_cancelled", "social_sign_in_cancelled"};
inline constexpr Failure kTimeout{"social_sign_in_timeout", "social_sign_in_timeout"};
inline constexpr Failure kAppleTokenMissing{"apple_token_missing", "Apple sign-in returned no identity token."};
inline constexpr Failure kAppleFailed{"apple_authorization_failed", "Apple sign-in could not be completed."};
}  // namespace failures

// Delivered instead of an envelope that cannot be serialised.
inline constexpr std::string_view kSerializationErrorText =
    R"({"ok":false,"error":{"message":"Native sign-in response could not be serialized.","code":"serialization_error"}})";

nlohmann::json failure_envelope(const Failure& failure);
nlohmann::json success_envelope(nlohmann::json value);

// Serialises `envelope` and calls `callback(context, text)` with a copy from the C allocator
// (a null text when that copy cannot be made).
void send(const nlohmann::json& envelope, quillmere_social_auth_callback callback, void* context);

}  // namespace quillmere::native_auth
