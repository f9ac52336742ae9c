/*
 * Implements the scripted platform that bridge tests drive by hand. post queues tasks under a
 * mutex, and run_pending drains them on the test thread. schedule and cancel_timer keep virtual
 * deadlines that advance fires in deadline order. start_google and start_apple record each request
 * in a ScriptedSheet shared between the platform's sheets list and the returned handle, so the
 * test can resolve the sheet through the same completion the code under test gave. Only post takes
 * the mutex; timers, sheets and the clock are touched without it.
 */
#include "scripted_sign_in_platform.hpp"

namespace quillmere::native_auth::testing {

namespace {

// Handle given to the code under test. It co-owns the sheet, so the test can still inspect the
// sheet after the handle is dropped.
class ScriptedRunningSheet : public RunningSheet {
 public:
  ScriptedRunningSheet(std::shared_ptr<ScriptedSheet> sheet, bool report_on_cancel)
      : sheet_(std::move(sheet)), report_on_cancel_(report_on_cancel) {}
  // Lets a test check that the code under test let go of its handle.
  ~ScriptedRunningSheet() override { sheet_->released = true; }
  void cancel() override {
    // Counted before the report check, so a cancel stays visible to the test even when
    // report_on_cancel is off and no completion fires.
    ++sheet_->cancel_calls;
    if (!report_on_cancel_) return;
    // The domain follows whichever completion the sheet holds: a Google sheet reports
    // web_authentication, and any other sheet reports apple_authorization.
    if (sheet_->google_done) {
      sheet_->fail({SheetError::Domain::web_authentication, kWebAuthenticationCancelled});
    } else {
      sheet_->fail({SheetError::Domain::apple_authorization, kAppleAuthorizationCancelled});
    }
  }

 private:
  std::shared_ptr<ScriptedSheet> sheet_;
  bool report_on_cancel_;
};

}  // namespace

ScriptedSignInPlatform::ScriptedSignInPlatform() {
  // The addresses of two function-static ints serve as distinct window handles. They live for the
  // whole program and are shared by every instance.
  static int main_window, other_window;
  window_list = {{&main_window, true, true, true, false}, {&other_window, false, false, true, false}};
}

void ScriptedSignInPlatform::post(Task task) {
  // post is the only entry guarded by mutex_, so tasks may be queued from a thread other than the
  // one calling run_pending.
  std::lock_guard lock(mutex_);
  queue_.push_back(std::move(task));
}

TimerId ScriptedSignInPlatform::schedule(std::chrono::milliseconds delay, Task task) {
  // Ids start at 1 and only grow, so an id is never reused. The deadline is in virtual time, and
  // nothing fires until advance reaches it.
  TimerId id = next_timer_++;
  timers_[id] = {now_ + delay, std::move(task)};
  return id;
}

// Erasing an id that has already fired or never existed does nothing.
void ScriptedSignInPlatform::cancel_timer(TimerId timer) { timers_.erase(timer); }

std::unique_ptr<RunningSheet> ScriptedSignInPlatform::start_google(WindowHandle anchor,
                                                                   const std::string& address,
                                                                   const std::string& callback_scheme,
                                                                   GoogleCompletionFn done) {
  // No sheet is recorded and no handle is returned; start_apple has no such refusal.
  if (refuse_to_start) return nullptr;
  auto sheet = std::make_shared<ScriptedSheet>();
  sheet->anchor = anchor;
  sheet->address = address;
  sheet->callback_scheme = callback_scheme;
  sheet->google_done = std::move(done);
  sheets.push_back(sheet);
  return std::make_unique<ScriptedRunningSheet>(sheet, report_on_cancel);
}

std::unique_ptr<RunningSheet> ScriptedSignInPlatform::start_apple(WindowHandle anchor,
                                                                  const AppleRequest& request,
                                                                  AppleCompletionFn done) {
  auto sheet = std::make_shared<ScriptedSheet>();
  sheet->anchor = anchor;
  sheet->apple = request;
  sheet->apple_done = std::move(done);
  sheets.push_back(sheet);
  return std::make_unique<ScriptedRunningSheet>(sheet, report_on_cancel);
}

// Each pass swaps the queue out under the lock and runs the batch unlocked, so tasks can post more
// tasks without deadlock. For example, if A posts B, the first pass runs A, the second runs B, and
// the third finds nothing, so the call returns 2.
int ScriptedSignInPlatform::run_pending() {
  int ran = 0;
  while (true) {
    std::vector<Task> batch;
    {
      std::lock_guard lock(mutex_);
      batch.swap(queue_);
    }
    if (batch.empty()) return ran;
    for (auto& task : batch) {
      task();
      ++ran;
    }
  }
}

void ScriptedSignInPlatform::advance(std::chrono::milliseconds by) {
  std::chrono::milliseconds target = now_ + by;
  while (true) {
    run_pending();
    auto due = timers_.end();
    for (auto it = timers_.begin(); it != timers_.end(); ++it) {
      // Picks the earliest deadline not after target. The strict less-than keeps the lowest id
      // among equal deadlines. From 0, timers at 30 and 10 with advance(50) fire 10, then 30, and
      // the clock ends at 50.
      if (it->second.first <= target && (due == timers_.end() || it->second.first < due->second.first)) due = it;
    }
    if (due == timers_.end()) break;
    now_ = due->second.first;
    // The task is moved out and erased before it runs, so it can schedule or cancel timers safely.
    // A timer it schedules inside target fires in this same call.
    Task task = std::move(due->second.second);
    timers_.erase(due);
    task();
  }
  // The clock reaches target even when no timer fell due.
  now_ = target;
}

}  // namespace quillmere::native_auth::testing
