// The scripted backend: runs an Application without a display. A test plays the web view: it
// requests scheme paths, sends `invoke` messages as a page would, and steps the main loop.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include <quillmere/shell/application.hpp>

namespace quillmere::shell::scripted {

// A window whose state the test sets.
class ScriptedWindow final : public WindowHandle {
 public:
  explicit ScriptedWindow(const WindowConfig& config);

  std::string label() const override { return label_; }
  std::string title() const override { return title_; }
  PhysicalSize inner_size() const override;
  PhysicalSize outer_size() const override { return inner_size(); }
  PhysicalPosition inner_position() const override { return {}; }
  PhysicalPosition outer_position() const override { return {}; }
  double scale_factor() const override { return scale; }
  bool is_focused() const override { return focused; }
  bool is_visible() const override { return visible; }
  bool is_maximized() const override { return false; }
  bool is_minimized() const override { return false; }
  bool is_fullscreen() const override { return false; }
  bool is_resizable() const override { return resizable_; }
  bool is_decorated() const override { return decorated_; }

  // Requests a new logical size; the minimum size holds, as a window manager would keep it.
  void resize(int width, int height);

  double scale = 1.0;
  bool focused = true;
  bool visible = true;

 private:
  std::string label_;
  std::string title_;
  int width_, height_, min_width_, min_height_;
  bool resizable_, decorated_;
};

class Host final : public MainLoop {
 public:
  // Starts `app` on this host with its first configured window.
  explicit Host(Application& app);
  ~Host() override;  // stops the application's workers

  void post(std::function<void()> task) override;

  // Runs posted tasks until `done()` holds; false when `timeout` passes first.
  bool run_until(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(10));

  // One scheme request for `url_path`, answered.
  std::optional<AssetResponse> request(std::string_view url_path);

  // An `invoke` message as the application's entry page sends it (its key, its address).
  std::optional<CommandReply> invoke(const std::string& name, const nlohmann::json& args = nlohmann::json::object());
  // Any message from any page address.
  std::optional<CommandReply> send(const std::string& page_uri, nlohmann::json message);

  // A navigation of the window's web view: whether the web view would follow it.
  bool navigate(const Navigation& navigation) { return app_.navigate(window_, navigation); }

  const std::string& invoke_key() const { return invoke_key_; }
  std::vector<std::string> page_scripts() const { return app_.page_scripts(invoke_key_); }
  ScriptedWindow& window() { return window_; }

 private:
  Application& app_;
  ScriptedWindow window_;
  std::string invoke_key_;
  std::mutex lock_;
  std::condition_variable posted_;
  std::deque<std::function<void()>> tasks_;
};

}  // namespace quillmere::shell::scripted
