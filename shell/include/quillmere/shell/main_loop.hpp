// The hand-off to the thread that owns the window: work that finished elsewhere (a decompressed
// file, a command's answer) is posted here and runs on the main loop.
#pragma once

#include <functional>

namespace quillmere::shell {

class MainLoop {
 public:
  virtual ~MainLoop() = default;
  // Runs `task` on the main loop's thread, later; callable from any thread.
  virtual void post(std::function<void()> task) = 0;
};

}  // namespace quillmere::shell
