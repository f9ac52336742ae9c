// The fixed addresses of a sign-in: the authentication service's origin and the application's
// URL scheme, from which the authorisation prefix and the callback address follow.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <boost/url/url_view_base.hpp>

namespace quillmere::social_auth {

struct AuthAddresses {
  std::string service_scheme;      // "https" (plain "http" only for a local-development service)
  std::string service_host;        // e.g. "auth.quillmere.app"
  std::string service_port;        // empty: no port may appear in the address
  std::string application_scheme;  // the application identifier, e.g. "app.quillmere.reader"

  // "https://auth.quillmere.app" (with ":port" when the service has one).
  std::string service_origin() const;
  // The service origin followed by "/auth/v1/authorize?".
  std::string authorization_prefix() const;
  // The application scheme followed by "://auth/callback".
  std::string callback_address() const;
  // Whether `url` carries the service's port: none at all when the service has none.
  bool port_matches(const boost::urls::url_view_base& url) const;

  // The values this program was built with (config/quillmere.json).
  static const AuthAddresses& built_in();
};

inline constexpr std::string_view kAuthorizePath = "/auth/v1/authorize";
inline constexpr std::string_view kCallbackHost = "auth";
inline constexpr std::string_view kCallbackPath = "/callback";

// Reads the authentication service's base address. Only an https origin without a port, user,
// query or fragment is accepted; with `local_development`, a plain http origin on a loopback
// host (127.0.0.1, [::1], localhost) with a port is accepted too. Anything else gives none.
std::optional<AuthAddresses> auth_addresses_from(std::string_view service_url,
                                                 std::string_view application_scheme,
                                                 bool local_development);

}  // namespace quillmere::social_auth
