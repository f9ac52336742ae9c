/*
 * Builds the fixed sign-in addresses and decides which service base addresses are acceptable.
 * auth_addresses_from checks a configured URL and the application scheme and fills an
 * AuthAddresses. The member functions then derive the origin, the authorisation prefix and the
 * callback address from its four strings. built_in computes the program's one instance on first
 * use and aborts the process when the configuration is unusable, so callers never receive an
 * unusable value.
 */
#include "quillmere/mac_social_auth/auth_addresses.hpp"

#include <cstdio>
#include <cstdlib>

#include <boost/url/parse.hpp>
#include <quillmere/build_config.hpp>

namespace quillmere::social_auth {

std::string AuthAddresses::service_origin() const {
  std::string origin = service_scheme + "://" + service_host;
  if (!service_port.empty()) origin += ":" + service_port;
  return origin;
}

std::string AuthAddresses::authorization_prefix() const {
  return service_origin() + std::string(kAuthorizePath) + "?";
}

std::string AuthAddresses::callback_address() const {
  return application_scheme + "://" + std::string(kCallbackHost) + std::string(kCallbackPath);
}

bool AuthAddresses::port_matches(const boost::urls::url_view_base& url) const {
  if (service_port.empty()) return !url.has_port();
  return url.has_port() && url.port() == service_port;
}

namespace {

bool is_loopback_host(std::string_view host) {
  return host == "127.0.0.1" || host == "[::1]" || host == "localhost";
}

// Accepts the RFC 3986 scheme shape restricted to lower case: "app.quillmere.reader" passes, while
// "App.x" and "1app" do not.
bool is_lower_ascii_scheme(std::string_view scheme) {
  if (scheme.empty()) return false;
  for (char c : scheme) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
    if (!ok) return false;
  }
  return scheme.front() >= 'a' && scheme.front() <= 'z';
}

}  // namespace

std::optional<AuthAddresses> auth_addresses_from(std::string_view service_url,
                                                 std::string_view application_scheme,
                                                 bool local_development) {
  if (!is_lower_ascii_scheme(application_scheme)) return std::nullopt;
  auto parsed = boost::urls::parse_uri(service_url);
  if (!parsed) return std::nullopt;
  const auto& url = *parsed;
  // A base address carrying a user, query, fragment or any path beyond "/" is refused, since the
  // derived addresses append their own path and query to the bare origin.
  if (url.has_userinfo() || url.has_query() || url.has_fragment()) return std::nullopt;
  if (!(url.encoded_path().empty() || url.encoded_path() == "/")) return std::nullopt;
  std::string host(url.encoded_host());
  if (host.empty()) return std::nullopt;
  for (char c : host) {
    if (c >= 'A' && c <= 'Z') return std::nullopt;  // hosts are written in lower case
  }
  // The port starts empty; only the loopback branch below fills it in.
  AuthAddresses addresses{std::string(url.scheme()), host, "", std::string(application_scheme)};
  if (url.scheme() == "https" && !url.has_port()) return addresses;
  if (local_development && url.scheme() == "http" && is_loopback_host(host) && url.has_port() &&
      !url.port().empty()) {
    addresses.service_port = std::string(url.port());
    return addresses;
  }
  return std::nullopt;
}

const AuthAddresses& AuthAddresses::built_in() {
  // The lambda runs once, on the first call, and C++ guarantees that only one thread performs this
  // initialisation; every later call returns the same object.
  static const AuthAddresses addresses = [] {
#ifdef QUILLMERE_TEST_BUILD
    // Test builds only: a desktop test may point sign-in at a stand-in service on loopback.
    if (const char* stand_in = std::getenv("QUILLMERE_TEST_AUTH_SERVICE_URL"); stand_in && *stand_in) {
      auto local = auth_addresses_from(stand_in, build_config::kIdentifier, true);
      if (!local || local->service_scheme != "http") {
        std::fputs("quillmere: QUILLMERE_TEST_AUTH_SERVICE_URL must be http on loopback with a port\n", stderr);
        std::abort();
      }
      return *local;
    }
#endif
    auto parsed = auth_addresses_from(build_config::kAuthServiceUrl, build_config::kIdentifier,
                                      build_config::kLocalDevelopment);
    if (!parsed) {
      // The build refuses such a configuration; reaching this means the header was edited.
      std::fputs("quillmere: the configured authentication service address is not usable\n", stderr);
      std::abort();
    }
    return *parsed;
  }();
  return addresses;
}

}  // namespace quillmere::social_auth
