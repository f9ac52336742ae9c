// The sign-in bridge's address rules: URLs are RFC 3986 components (never resolved against a
// base), query items are percent-decoded only, and names and hosts are compared as parsed.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "quillmere/mac_social_auth/auth_addresses.hpp"

namespace quillmere::social_auth {

// The address the sheet may open, or none when the bridge refuses it.
std::optional<std::string> valid_authorization_url(
    std::string_view text, const AuthAddresses& addresses = AuthAddresses::built_in());

// The callback address's absolute text, or none when the bridge refuses it.
std::optional<std::string> valid_callback_url(
    std::string_view text, const AuthAddresses& addresses = AuthAddresses::built_in());

}  // namespace quillmere::social_auth
