// The GTK 3 + WebKitGTK backend: creates the application's window and web view, serves the
// application's scheme, carries `invoke` calls, and runs the GTK main loop on the calling thread.
#pragma once

#include <optional>
#include <string>

#include <quillmere/shell/application.hpp>

namespace quillmere::shell::gtk {

struct RunOptions {
  // Let a WebDriver session (WebKitWebDriver) drive the main web view. Test builds only.
  bool allow_automation = false;
};

// Runs until the main window closes. Returns the shell's error when the display, the window or
// the web view cannot be set up.
std::optional<std::string> run(Application& app, const RunOptions& options = {});

}  // namespace quillmere::shell::gtk
