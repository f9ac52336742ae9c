// A sign-in platform for tests: a main loop the test runs by hand, a virtual clock, a window list
// the test sets, and sheets whose outcome the test scripts (a callback address, a cancellation,
// an error, an Apple token, or silence).
#pragma once

#include <map>
#include <mutex>

#include "quillmere/auth/sign_in_platform.hpp"

namespace quillmere::native_auth::testing {

struct ScriptedSheet {
  WindowHandle anchor = nullptr;
  std::string address;          // Google: the checked authorisation address
  std::string callback_scheme;  // Google
  AppleRequest apple;           // Apple
  GoogleCompletionFn google_done;
  AppleCompletionFn apple_done;
  int cancel_calls = 0;
  bool released = false;

  // What the system reports: the reader reached the callback, cancelled, or the sheet failed.
  void reach(const std::string& url) { google_done({url, std::nullopt}); }
  void fail(SheetError error) {
    if (google_done) google_done({std::nullopt, error});
    if (apple_done) apple_done({false, std::nullopt, error});
  }
  void give_apple_token(std::optional<std::string> token, bool apple_id_credential = true) {
    apple_done({apple_id_credential, std::move(token), std::nullopt});
  }
};

class ScriptedSignInPlatform : public SignInPlatform {
 public:
  // Every window starts visible, the first one key and main.
  ScriptedSignInPlatform();

  void post(Task task) override;
  TimerId schedule(std::chrono::milliseconds delay, Task task) override;
  void cancel_timer(TimerId timer) override;
  std::vector<WindowCandidate> windows() override { return window_list; }
  std::unique_ptr<RunningSheet> start_google(WindowHandle anchor, const std::string& address,
                                             const std::string& callback_scheme,
                                             GoogleCompletionFn done) override;
  std::unique_ptr<RunningSheet> start_apple(WindowHandle anchor, const AppleRequest& request,
                                            AppleCompletionFn done) override;

  // Runs queued main-loop tasks (and those they queue) until none is left; returns how many ran.
  int run_pending();
  // Moves the virtual clock on, running each timer that falls due and the tasks it queues.
  void advance(std::chrono::milliseconds by);
  size_t pending_timers() const { return timers_.size(); }

  std::vector<WindowCandidate> window_list;
  bool refuse_to_start = false;
  // When set, a cancelled sheet reports the reader's cancellation, as the system sheet does.
  bool report_on_cancel = true;
  std::vector<std::shared_ptr<ScriptedSheet>> sheets;

 private:
  std::mutex mutex_;
  std::vector<Task> queue_;
  std::chrono::milliseconds now_{0};
  TimerId next_timer_ = 1;
  std::map<TimerId, std::pair<std::chrono::milliseconds, Task>> timers_;
};

}  // namespace quillmere::native_auth::testing
