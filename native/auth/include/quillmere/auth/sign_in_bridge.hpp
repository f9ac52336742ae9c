// The sign-in bridge behind `quillmere_mac_social_auth`: one system-mediated sign-in at a time,
// presented over the application's window, ended after 120 seconds at the latest, answered
// exactly once with a JSON envelope.
#pragma once

#include <chrono>
#include <memory>

#include <nlohmann/json.hpp>

#include "quillmere/auth/sign_in_platform.hpp"
#include "quillmere/auth/social_auth_bridge.h"
#include "quillmere/mac_social_auth/auth_addresses.hpp"

namespace quillmere::native_auth {

inline constexpr std::chrono::seconds kSignInTimeout{120};

class SignInBridge : public std::enable_shared_from_this<SignInBridge> {
 public:
  SignInBridge(std::shared_ptr<SignInPlatform> platform, social_auth::AuthAddresses addresses);

  // The submit entry's body: reads the request here, does everything else on the main loop.
  void submit(const char* request, quillmere_social_auth_callback callback, void* context);

  SignInPlatform& platform() { return *platform_; }
  const social_auth::AuthAddresses& addresses() const { return addresses_; }

 private:
  class SignIn;
  friend class SignIn;

  void start(nlohmann::json request, quillmere_social_auth_callback callback, void* context);

  std::shared_ptr<SignInPlatform> platform_;
  social_auth::AuthAddresses addresses_;
  std::shared_ptr<SignIn> active_;  // touched on the main loop only
};

// Makes the entry points use `platform` (and `addresses`) from now on. Without a call, the first
// request installs the GTK platform with the built-in addresses.
void install_sign_in_platform(std::shared_ptr<SignInPlatform> platform,
                              social_auth::AuthAddresses addresses = social_auth::AuthAddresses::built_in());

// The GTK 3 + WebKitGTK platform (created on the main thread's default main context).
std::shared_ptr<SignInPlatform> make_gtk_sign_in_platform();

}  // namespace quillmere::native_auth
