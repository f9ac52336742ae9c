/*
 * Runs native sign-in requests. submit reads the request on the caller's thread and posts the
 * parsed object to the main loop. There start refuses a second request, picks a window to present
 * over and creates a SignIn. The SignIn checks the provider's input, opens the Google sheet or the
 * Apple request through the platform and arms the time limit. Whichever of completion, timeout or
 * failure comes first becomes the single envelope sent to the callback. The bridge is a
 * mutex-guarded global, made on first use or replaced by install_sign_in_platform.
 */
#include "quillmere/auth/sign_in_bridge.hpp"

#include <cstring>
#include <mutex>

#include <glib.h>

#include "answers.hpp"
#include "quillmere/mac_social_auth/bridge_address_rules.hpp"
#include "quillmere/mac_social_auth/text.hpp"

namespace quillmere::native_auth {

using json = nlohmann::json;

// Three passes in priority order. For example, with a hidden key window and a minimised main
// window, neither qualifies, and the first visible window that is not minimised wins.
std::optional<WindowHandle> choose_presentation_window(const std::vector<WindowCandidate>& windows) {
  auto presentable = [](const WindowCandidate& w) { return w.visible && !w.minimised; };
  for (const auto& w : windows) {
    if (w.key && presentable(w)) return w.handle;
  }
  for (const auto& w : windows) {
    if (w.main && presentable(w)) return w.handle;
  }
  for (const auto& w : windows) {
    if (presentable(w)) return w.handle;
  }
  return std::nullopt;
}

namespace {

// Null when the key is missing or its value is not a string; the pointer refers into object and
// lives only as long as it does.
const std::string* text_at(const json& object, const char* key) {
  auto found = object.find(key);
  if (found == object.end() || !found->is_string()) return nullptr;
  return found->get_ptr<const std::string*>();
}

}  // namespace

// One sign-in in progress. Only the bridge's `active_` keeps it alive; the timer and the sheet
// completions hold it weakly, so a report that arrives after `finish` finds it gone or finished.
class SignInBridge::SignIn : public std::enable_shared_from_this<SignIn> {
 public:
  SignIn(SignInBridge& bridge, quillmere_social_auth_callback callback, void* context, WindowHandle anchor)
      : bridge_(bridge), callback_(callback), context_(context), anchor_(anchor) {}

  // Replaces any earlier timer. The callback holds the sign-in weakly, so a timer that fires after
  // the sign-in is gone does nothing.
  void schedule_timeout() {
    if (timeout_) bridge_.platform().cancel_timer(*timeout_);
    std::weak_ptr<SignIn> weak = weak_from_this();
    timeout_ = bridge_.platform().schedule(kSignInTimeout, [weak] {
      if (auto self = weak.lock()) self->time_out();
    });
  }

  void start_google(const std::string* address) {
    std::optional<std::string> checked;
    // Only an address valid_authorization_url accepts is opened, and the sheet loads that checked
    // copy, not the request's text.
    if (address) checked = social_auth::valid_authorization_url(*address, bridge_.addresses());
    if (!checked) {
      finish(failure_envelope(failures::kInvalidAuthorizationUrl));
      return;
    }
    std::weak_ptr<SignIn> weak = weak_from_this();
    std::weak_ptr<SignInPlatform> platform = bridge_.platform_;
    web_session_ = bridge_.platform().start_google(
        anchor_, *checked, bridge_.addresses().application_scheme,
        [weak, platform](GoogleCompletion completion) {
          if (auto loop = platform.lock()) {
            loop->post([weak, completion = std::move(completion)] {
              if (auto self = weak.lock()) self->google_completed(completion);
            });
          }
        });
    // A refused start is answered at once; finish also clears active_, so the next request can
    // begin.
    if (!web_session_) finish(failure_envelope(failures::kStartFailed));
  }

  void start_apple(const std::string* nonce) {
    // A missing or non-string nonce fails the same way as one that is_sha256_hex rejects.
    if (!nonce || !social_auth::is_sha256_hex(*nonce)) {
      finish(failure_envelope(failures::kInvalidNonce));
      return;
    }
    std::weak_ptr<SignIn> weak = weak_from_this();
    std::weak_ptr<SignInPlatform> platform = bridge_.platform_;
    apple_controller_ = bridge_.platform().start_apple(
        anchor_, AppleRequest{{"email", "full_name"}, *nonce},
        [weak, platform](AppleCompletion completion) {
          if (auto loop = platform.lock()) {
            loop->post([weak, completion = std::move(completion)] {
              if (auto self = weak.lock()) self->apple_completed(completion);
            });
          }
        });
  }

  // The body runs once. keep_alive is needed because resetting active_ can drop the last owner
  // while this call still uses members. The sheet handles are released before the answer, which
  // silences any later reports from them.
  void finish(const json& envelope) {
    if (finished_) return;
    finished_ = true;
    if (timeout_) bridge_.platform().cancel_timer(*timeout_);
    timeout_.reset();
    auto keep_alive = shared_from_this();
    web_session_.reset();
    apple_controller_.reset();
    if (bridge_.active_.get() == this) bridge_.active_.reset();
    send(envelope, callback_, context_);
  }

 private:
  // Cancels the running sheet first; the cancellation it reports arrives posted, finds finished_
  // set and is ignored, so the answer is the timeout.
  void time_out() {
    timeout_.reset();  // this timer has fired; nothing is left to cancel
    if (finished_) return;
    timed_out_ = true;
    if (web_session_) web_session_->cancel();
    if (apple_controller_) apple_controller_->cancel();
    finish(failure_envelope(failures::kTimeout));
  }

  // A sheet that ended in an error: the time limit when it ran out, a cancellation when the error
  // is the sheet's own `cancelled` error, otherwise `failure`.
  void finish_with_error(const SheetError& error, const SheetError& cancelled, const Failure& failure) {
    if (timed_out_) {
      finish(failure_envelope(failures::kTimeout));
    } else if (error.domain == cancelled.domain && error.code == cancelled.code) {
      finish(failure_envelope(failures::kCancelled));
    } else {
      finish(failure_envelope(failure));
    }
  }

  void google_completed(const GoogleCompletion& completion) {
    if (finished_) return;
    if (completion.error) {
      finish_with_error(*completion.error, {SheetError::Domain::web_authentication, kWebAuthenticationCancelled},
                        failures::kWebAuthenticationFailed);
      return;
    }
    // A completion with neither an address nor an error, or one whose address valid_callback_url
    // rejects, ends as an invalid callback.
    std::optional<std::string> callback;
    if (completion.callback_url) {
      callback = social_auth::valid_callback_url(*completion.callback_url, bridge_.addresses());
    }
    if (!callback) {
      finish(failure_envelope(failures::kInvalidCallback));
      return;
    }
    finish(success_envelope({{"callbackUrl", *callback}}));
  }

  void apple_completed(const AppleCompletion& completion) {
    if (finished_) return;
    if (completion.error) {
      finish_with_error(*completion.error, {SheetError::Domain::apple_authorization, kAppleAuthorizationCancelled},
                        failures::kAppleFailed);
      return;
    }
    // The token must be present, non-empty and valid UTF-8 before it goes into the envelope, since
    // nlohmann's dump throws on invalid UTF-8 by default.
    const auto& token = completion.identity_token;
    if (!completion.apple_id_credential || !token || token->empty() ||
        !g_utf8_validate_len(token->data(), token->size(), nullptr)) {
      finish(failure_envelope(failures::kAppleTokenMissing));
      return;
    }
    finish(success_envelope({{"idToken", *token}}));
  }

  SignInBridge& bridge_;
  quillmere_social_auth_callback callback_;
  void* context_;
  WindowHandle anchor_;
  std::unique_ptr<RunningSheet> web_session_;
  std::unique_ptr<RunningSheet> apple_controller_;
  std::optional<TimerId> timeout_;
  bool finished_ = false;
  bool timed_out_ = false;
};

SignInBridge::SignInBridge(std::shared_ptr<SignInPlatform> platform, social_auth::AuthAddresses addresses)
    : platform_(std::move(platform)), addresses_(std::move(addresses)) {}

// A null request, unparsable text or JSON that is not an object is answered on this thread before
// returning. Otherwise the object moves to the main loop, and the posted task keeps the bridge
// alive until it runs.
void SignInBridge::submit(const char* request, quillmere_social_auth_callback callback, void* context) {
  if (request == nullptr) {
    send(failure_envelope(failures::kInvalidRequest), callback, context);
    return;
  }
  json parsed = json::parse(social_auth::valid_utf8(std::string_view(request, std::strlen(request))),
                            nullptr, false);
  if (!parsed.is_object()) {
    send(failure_envelope(failures::kInvalidRequest), callback, context);
    return;
  }
  platform_->post([self = shared_from_this(), parsed = std::move(parsed), callback, context]() mutable {
    self->start(std::move(parsed), callback, context);
  });
}

void SignInBridge::start(json request, quillmere_social_auth_callback callback, void* context) {
  // Checked on the main loop, so of two requests only one passes; the second gets in_progress
  // while the first keeps running.
  if (active_) {
    send(failure_envelope(failures::kInProgress), callback, context);
    return;
  }
  std::optional<WindowHandle> anchor = choose_presentation_window(platform_->windows());
  if (!anchor) {
    send(failure_envelope(failures::kNoAnchor), callback, context);
    return;
  }
  // Made active before the provider checks, so finish on the errors below clears it again through
  // its active_ test.
  auto sign_in = std::make_shared<SignIn>(*this, callback, context, *anchor);
  active_ = sign_in;

  const std::string* provider = text_at(request, "provider");
  if (!provider) {
    sign_in->finish(failure_envelope(failures::kProviderRequired));
    return;
  }
  // The timer starts before the provider is opened, so even a request that never reports is
  // answered within kSignInTimeout.
  sign_in->schedule_timeout();
  if (*provider == "google") {
    sign_in->start_google(text_at(request, "authorizationUrl"));
  } else if (*provider == "apple") {
    sign_in->start_apple(text_at(request, "nonce"));
  } else {
    sign_in->finish(failure_envelope(failures::kProviderUnsupported));
  }
}

namespace {

std::mutex g_bridge_mutex;
std::shared_ptr<SignInBridge> g_bridge;

// Creates the GTK bridge on first use, under the lock; the returned copy keeps that bridge alive
// through its submit.
std::shared_ptr<SignInBridge> current_bridge() {
  std::lock_guard lock(g_bridge_mutex);
  if (!g_bridge) {
    g_bridge = std::make_shared<SignInBridge>(make_gtk_sign_in_platform(),
                                              social_auth::AuthAddresses::built_in());
  }
  return g_bridge;
}

}  // namespace

// Replaces the global bridge under the same lock; requests submitted afterwards use the new
// platform and addresses.
void install_sign_in_platform(std::shared_ptr<SignInPlatform> platform,
                              social_auth::AuthAddresses addresses) {
  std::lock_guard lock(g_bridge_mutex);
  g_bridge = std::make_shared<SignInBridge>(std::move(platform), std::move(addresses));
}

}  // namespace quillmere::native_auth

extern "C" void quillmere_mac_social_auth(const char* request, quillmere_social_auth_callback callback,
                                          void* context) {
  quillmere::native_auth::current_bridge()->submit(request, callback, context);
}

// Answers come from strdup, so free releases them; a null answer is allowed.
extern "C" void quillmere_mac_social_auth_free(char* answer) { std::free(answer); }
