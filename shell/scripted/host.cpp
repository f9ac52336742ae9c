/*
 * Drives an Application without a real window: Host is its main loop, queuing posted tasks and
 * running them on the caller's thread only inside run_until. The constructor binds the Host with
 * start and the destructor calls stop. request, invoke and send each hand work to the application,
 * then pump the queue until the answer lands, giving nothing once the deadline passes.
 */
#include <quillmere/shell/scripted/host.hpp>

#include <algorithm>
#include <utility>

namespace quillmere::shell::scripted {

ScriptedWindow::ScriptedWindow(const WindowConfig& config)
    : label_(config.label),
      title_(config.title),
      width_(config.width),
      height_(config.height),
      min_width_(config.min_width),
      min_height_(config.min_height),
      resizable_(config.resizable),
      decorated_(config.decorations) {}

PhysicalSize ScriptedWindow::inner_size() const {
  // Sizes are kept in logical points; scaling truncates toward zero.
  return {static_cast<int>(width_ * scale), static_cast<int>(height_ * scale)};
}

void ScriptedWindow::resize(int width, int height) {
  // A fixed-size window ignores the request; otherwise each side is raised to its minimum.
  if (!resizable_) return;
  width_ = std::max(width, min_width_);
  height_ = std::max(height, min_height_);
}

namespace {
const WindowConfig& first_window(const Application& app) {
  // With no configured windows, a static default keeps the returned reference valid for the Host's
  // lifetime.
  static const WindowConfig kNone{};
  return app.context().windows.empty() ? kNone : app.context().windows.front();
}
}  // namespace

Host::Host(Application& app) : app_(app), window_(first_window(app)), invoke_key_(random_invoke_key()) {
  app_.start(*this);
}

Host::~Host() { app_.stop(); }

void Host::post(std::function<void()> task) {
  {
    std::lock_guard guard(lock_);
    tasks_.push_back(std::move(task));
  }
  posted_.notify_one();
}

bool Host::run_until(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    std::function<void()> task;
    {
      std::unique_lock guard(lock_);
      // Tasks run outside the lock, so a task may post further tasks without deadlock.
      if (!posted_.wait_until(guard, deadline, [this] { return !tasks_.empty(); })) return false;
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    task();
  }
  return true;
}

std::optional<AssetResponse> Host::request(std::string_view url_path) {
  // Shared so a response arriving after a timeout still writes into live storage.
  auto answer = std::make_shared<std::optional<AssetResponse>>();
  app_.serve(url_path, [answer](AssetResponse response) { *answer = std::move(response); });
  if (!run_until([&] { return answer->has_value(); })) return std::nullopt;
  return *answer;
}

std::optional<CommandReply> Host::invoke(const std::string& name, const nlohmann::json& args) {
  // Sent as if from the entry page with the Host's own key; send lets a caller pick another
  // address.
  return send(app_url("index.html"), {{"key", invoke_key_}, {"cmd", name}, {"args", args}});
}

std::optional<CommandReply> Host::send(const std::string& page_uri, nlohmann::json message) {
  auto answer = std::make_shared<std::optional<CommandReply>>();
  app_.invoke(PageRef{page_uri, invoke_key_, window_}, std::move(message),
              [answer](const CommandReply& reply) { *answer = reply; });
  if (!run_until([&] { return answer->has_value(); })) return std::nullopt;
  return *answer;
}

}  // namespace quillmere::shell::scripted
