/*
 * Shared fixtures for bridge tests. Each test installs a fresh ScriptedSignInPlatform with
 * kHosted, then submits JSON requests through the C entry quillmere_mac_social_auth. An Answers
 * collects the replies: its callback parses each one and frees the text. start submits and then
 * drains the platform's queue, so the request has been started or answered before the test scripts
 * a sheet.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "quillmere/auth/sign_in_bridge.hpp"
#include "scripted_sign_in_platform.hpp"

namespace quillmere::native_auth::testing {

inline const social_auth::AuthAddresses kHosted{"https", "auth.quillmere.app", "", "app.quillmere.reader"};
inline const std::string kCallback = "app.quillmere.reader://auth/callback";
inline const std::string kGoodAuthorization =
    "https://auth.quillmere.app/auth/v1/authorize?provider=google"
    "&redirect_to=app.quillmere.reader%3A%2F%2Fauth%2Fcallback&code_challenge=abc&code_challenge_method=s256";
// Sixty-four lowercase characters; the command test shows that sixty-four upper-case ones are
// refused as invalid_nonce.
inline const std::string kNonce(64, 'c');

// Collects the answers of one caller, releasing each through the free entry.
struct Answers {
  std::vector<nlohmann::json> received;
  int null_answers = 0;

  // A null answer is only counted, and the free entry is never called for it. Non-null text is
  // parsed before it is freed, so the two calls cannot swap order.
  static void callback(void* context, char* answer) {
    auto* self = static_cast<Answers*>(context);
    if (!answer) {
      ++self->null_answers;
      return;
    }
    self->received.push_back(nlohmann::json::parse(answer));
    quillmere_mac_social_auth_free(answer);
  }

  // at throws when fewer than i+1 answers arrived; both helpers expect an error envelope.
  std::string code(size_t i = 0) const { return received.at(i)["error"]["code"]; }
  std::string message(size_t i = 0) const { return received.at(i)["error"]["message"]; }
};

class BridgeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform = std::make_shared<ScriptedSignInPlatform>();
    // A new platform per test means sheets, queue and timers start empty.
    install_sign_in_platform(platform, kHosted);
  }

  void submit(const nlohmann::json& request, Answers& answers) {
    std::string text = request.dump();
    quillmere_mac_social_auth(text.c_str(), &Answers::callback, &answers);
  }

  // Submits and runs the main loop until the request has been started or answered.
  void start(const nlohmann::json& request, Answers& answers) {
    submit(request, answers);
    platform->run_pending();
  }

  static nlohmann::json google(const std::string& address = kGoodAuthorization) {
    return {{"provider", "google"}, {"authorizationUrl", address}};
  }
  static nlohmann::json apple(const std::string& nonce = kNonce) {
    return {{"provider", "apple"}, {"nonce", nonce}};
  }

  std::shared_ptr<ScriptedSignInPlatform> platform;
};

}  // namespace quillmere::native_auth::testing
