// Prints, as JSON, the sign-in addresses the native command and bridge were built with.
#include <iostream>
#include <string>

#include <nlohmann/json.hpp>
#include <quillmere/build_config.hpp>
#include <quillmere/mac_social_auth/auth_addresses.hpp>

// Writes one line of compact JSON. It holds three build settings, then five values of the built-in
// sign-in addresses, two read as fields and three computed by methods.
int main() {
  using quillmere::social_auth::AuthAddresses;
  namespace config = quillmere::build_config;
  const AuthAddresses& addresses = AuthAddresses::built_in();
  nlohmann::json out = {
      {"localDevelopment", config::kLocalDevelopment},
      {"identifier", std::string(config::kIdentifier)},
      {"authServiceUrl", std::string(config::kAuthServiceUrl)},
      {"serviceOrigin", addresses.service_origin()},
      {"serviceHost", addresses.service_host},
      {"applicationScheme", addresses.application_scheme},
      {"authorizationPrefix", addresses.authorization_prefix()},
      {"callbackAddress", addresses.callback_address()},
  };
  // dump() with no indent puts the whole object on a single line, followed here by a newline.
  std::cout << out.dump() << "\n";
  return 0;
}
