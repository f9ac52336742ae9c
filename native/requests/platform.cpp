/*
 * Keeps the process-wide Platform behind a mutex. It is built from defaults on first use unless
 * install_platform supplied one first.
 */
#include "quillmere/requests/platform.hpp"

#include <cstdlib>
#include <mutex>
#include <optional>

#if QUILLMERE_TEST_BUILD
#include "quillmere/requests/scripted_save_panel.hpp"
#endif

namespace quillmere::requests {
namespace {

std::mutex platform_mutex;
std::optional<Platform> installed;

Platform default_platform() {
  Platform platform{std::make_shared<GlibMainQueue>(), nullptr};
#if QUILLMERE_TEST_BUILD
  // In test builds a non-empty QUILLMERE_TEST_SAVE_PANEL selects the answer-file panel. Otherwise,
  // or when the variable is unset or empty, the GTK panel is used.
  if (const char* answer_file = std::getenv("QUILLMERE_TEST_SAVE_PANEL"); answer_file && *answer_file) {
    platform.save_panel = std::make_shared<AnswerFileSavePanel>(answer_file);
  }
#endif
  if (!platform.save_panel) platform.save_panel = std::make_shared<GtkSavePanel>();
  return platform;
}

}  // namespace

void install_platform(Platform platform) {
  std::lock_guard lock(platform_mutex);
  installed = std::move(platform);
}

Platform current_platform() {
  std::lock_guard lock(platform_mutex);
  if (!installed) installed = default_platform();
  // Returns a copy, so a later install_platform leaves the copies callers already hold unchanged.
  return *installed;
}

}  // namespace quillmere::requests
