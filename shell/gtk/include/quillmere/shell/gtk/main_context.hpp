// Work handed to GLib's default main context, which the window's GTK main loop runs (tests may
// iterate the default context themselves instead). The shell's main loop and the platform bridges
// all post through here.
#pragma once

#include <chrono>
#include <functional>

namespace quillmere::shell::gtk {

// Runs `task` once, later, on the main context at default priority; never before returning.
// Callable from any thread.
void post_to_main_context(std::function<void()> task);

// Runs `task` once on the main context after `delay`. The returned source id cancels it with
// g_source_remove while it has not run.
unsigned int schedule_on_main_context(std::chrono::milliseconds delay, std::function<void()> task);

}  // namespace quillmere::shell::gtk
