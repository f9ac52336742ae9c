// What the sign-in bridge needs from the platform: the main loop, a timer, the application's
// windows and the two sign-in sheets. The GTK backend is the real one; tests script their own.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quillmere::native_auth {

using Task = std::function<void()>;
using TimerId = std::uint64_t;
using WindowHandle = void*;  // the backend's window (a GtkWindow* for GTK)

struct WindowCandidate {
  WindowHandle handle = nullptr;
  bool key = false;        // has the keyboard focus
  bool main = false;       // the application's main window
  bool visible = false;
  bool minimised = false;
};

// The key window if it is visible and not minimised; else the main window under the same test;
// else the first such window in the order given. None when every window is hidden or minimised.
std::optional<WindowHandle> choose_presentation_window(const std::vector<WindowCandidate>& windows);

struct SheetError {
  enum class Domain { web_authentication, apple_authorization, other };
  Domain domain = Domain::other;
  int code = 0;
};

// The reader closed the Google sheet.
inline constexpr int kWebAuthenticationCancelled = 1;
// The reader dismissed the Apple request.
inline constexpr int kAppleAuthorizationCancelled = 1001;

// How the Google sheet ended: the address it reached on the application scheme, or an error.
struct GoogleCompletion {
  std::optional<std::string> callback_url;
  std::optional<SheetError> error;
};
using GoogleCompletionFn = std::function<void(GoogleCompletion)>;

struct AppleRequest {
  std::vector<std::string> scopes;  // "email", "full_name"
  std::string nonce;
};

// How the Apple request ended: a credential (with its identity token's bytes), or an error.
struct AppleCompletion {
  bool apple_id_credential = false;
  std::optional<std::string> identity_token;
  std::optional<SheetError> error;
};
using AppleCompletionFn = std::function<void(AppleCompletion)>;

// A sheet or request that is running. `cancel` ends it as the system would (its completion then
// reports a cancellation); dropping the handle releases it without a report.
class RunningSheet {
 public:
  virtual ~RunningSheet() = default;
  virtual void cancel() = 0;
};

class SignInPlatform {
 public:
  virtual ~SignInPlatform() = default;

  // Queues `task` on the main loop; never runs it inside this call. Callable from any thread.
  virtual void post(Task task) = 0;
  // Runs `task` on the main loop once `delay` has passed, unless cancelled first.
  virtual TimerId schedule(std::chrono::milliseconds delay, Task task) = 0;
  virtual void cancel_timer(TimerId timer) = 0;

  // The application's windows in the order the application lists them.
  virtual std::vector<WindowCandidate> windows() = 0;

  // Opens the Google sheet over `anchor` on `address`; it completes when a navigation reaches
  // `callback_scheme`. None when the sheet refuses to start.
  virtual std::unique_ptr<RunningSheet> start_google(WindowHandle anchor, const std::string& address,
                                                     const std::string& callback_scheme,
                                                     GoogleCompletionFn done) = 0;
  // Performs a Sign in with Apple request presented over `anchor`.
  virtual std::unique_ptr<RunningSheet> start_apple(WindowHandle anchor, const AppleRequest& request,
                                                    AppleCompletionFn done) = 0;
};

}  // namespace quillmere::native_auth
