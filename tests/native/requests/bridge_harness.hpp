// Drives the request bridge through its C entry points with a scripted save panel, on a GLib main
// loop that the test thread iterates itself.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <glib.h>
#include <nlohmann/json.hpp>
#include <quillmere/native_requests.h>
#include <quillmere/requests/platform.hpp>
#include <quillmere/requests/scripted_save_panel.hpp>

namespace quillmere::testing {

// Iterates the default main context until `done` holds (or a few seconds have passed).
inline bool run_main_loop_until(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(200);
  }
  return true;
}

// The GLib main queue, counting what was handed to the main loop.
class CountingMainQueue final : public requests::MainQueue {
 public:
  void post(std::function<void()> task) override {
    ++posted;
    glib_.post(std::move(task));
  }
  std::atomic<int> posted{0};

 private:
  requests::GlibMainQueue glib_;
};

// Collects the answers delivered to one context.
struct AnswerLog {
  std::mutex mutex;
  std::vector<std::string> answers;

  static void record(void* context, char* answer) {
    auto* log = static_cast<AnswerLog*>(context);
    {
      std::lock_guard lock(log->mutex);
      log->answers.push_back(answer ? answer : "<null>");
    }
    quillmere_mac_native_request_free(answer);
  }
  std::size_t count() {
    std::lock_guard lock(mutex);
    return answers.size();
  }
  nlohmann::json first() {
    std::lock_guard lock(mutex);
    return nlohmann::json::parse(answers.at(0));
  }
};

// Installs a counting GLib queue and a scripted panel for the test's lifetime.
struct ScriptedPlatform {
  std::shared_ptr<CountingMainQueue> queue = std::make_shared<CountingMainQueue>();
  std::shared_ptr<requests::ScriptedSavePanel> panel = std::make_shared<requests::ScriptedSavePanel>();

  ScriptedPlatform() {
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    requests::install_platform({queue, panel});
  }
};

// A fresh folder under the system's temporary folder, removed afterwards.
struct TempFolder {
  std::filesystem::path path;
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quillmere-test-XXXXXX").string();
    path = ::g_mkdtemp(pattern.data());
  }
  ~TempFolder() { std::filesystem::remove_all(path); }
  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path)) names.push_back(entry.path().filename());
    return names;
  }
};

inline std::string read_file(const std::filesystem::path& path) {
  gchar* content = nullptr;
  gsize length = 0;
  if (!g_file_get_contents(path.c_str(), &content, &length, nullptr)) return "<unreadable>";
  std::string text(content, length);
  g_free(content);
  return text;
}

}  // namespace quillmere::testing
