// What the request bridge needs from the platform: the main loop and the save panel.
//
// The C entry points use the installed platform. Unless another one is installed, that is the
// GLib main queue with the GTK save panel; a test build started with the environment variable
// QUILLMERE_TEST_SAVE_PANEL uses a ScriptedSavePanel read from that file instead (see
// scripted_save_panel.hpp).
#pragma once

#include <memory>

#include "quillmere/requests/main_queue.hpp"
#include "quillmere/requests/save_panel.hpp"

namespace quillmere::requests {

struct Platform {
  std::shared_ptr<MainQueue> main_queue;
  std::shared_ptr<SavePanel> save_panel;
};

// Replaces the platform for the calls that start afterwards. Thread-safe.
void install_platform(Platform platform);

// The platform a call starting now uses.
Platform current_platform();

}  // namespace quillmere::requests
