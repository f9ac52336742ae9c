// The main loop hand-off of the request bridge.
//
// The bridge parses a request on the caller's thread and runs everything else on the main loop,
// where the save panel lives. `MainQueue` is that hand-off; `GlibMainQueue` posts to GLib's
// default main context, which the window's GTK main loop runs (tests may iterate the default
// context themselves instead).
#pragma once

#include <functional>

namespace quillmere::requests {

class MainQueue {
 public:
  virtual ~MainQueue() = default;
  // Runs `task` later on the main loop; never runs it before returning. Callable from any thread.
  virtual void post(std::function<void()> task) = 0;
};

class GlibMainQueue final : public MainQueue {
 public:
  void post(std::function<void()> task) override;
};

}  // namespace quillmere::requests
