// The sign-in command's address rules: URLs are read the way a WHATWG URL parser reads them,
// queries are form-decoded, and both addresses must begin with their fixed text byte for byte.
#pragma once

#include <optional>
#include <string_view>

#include <boost/url/url.hpp>

#include "quillmere/mac_social_auth/auth_addresses.hpp"

namespace quillmere::social_auth {

// Reads `text` as a WHATWG URL parser does for the parts these rules look at: C0 controls and
// spaces at both ends are dropped, tabs and line breaks removed, the scheme lower-cased, "\" read
// as "/" in special schemes, and characters that RFC 3986 does not allow in place (a space in the
// query, a "%" without two hex digits, non-ASCII) percent-encoded rather than refused.
std::optional<boost::urls::url> parse_url_whatwg_style(std::string_view text);

// The command's check of a Google authorisation address (given the trimmed text).
bool valid_google_authorization_url(std::string_view text,
                                    const AuthAddresses& addresses = AuthAddresses::built_in());

inline constexpr std::string_view kInvalidAuthCallback = "invalid_auth_callback";

// The command's check of the callback address as the bridge returned it: none when it passes,
// else "invalid_auth_callback".
std::optional<std::string_view> validate_callback_url(
    std::string_view text, const AuthAddresses& addresses = AuthAddresses::built_in());

}  // namespace quillmere::social_auth
