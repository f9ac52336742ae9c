/*
 * Builds the shell's two query modules, app and window, on one map-driven QueryModule. Each
 * command name maps to a function of the calling window that returns a JSON value, and invoke
 * answers synchronously with success and that value.
 */
#include "core_modules.hpp"

#include <functional>
#include <map>

namespace quillmere::shell {
namespace {

using Query = std::function<nlohmann::json(const WindowHandle&)>;

// A module whose commands are synchronous queries answering a JSON value.
class QueryModule final : public Module {
 public:
  // The std::less<> comparator lets has_command and invoke look names up by string_view without
  // building a string.
  QueryModule(std::string name, std::map<std::string, Query, std::less<>> queries)
      : name_(std::move(name)), queries_(std::move(queries)) {}

  std::string_view name() const override { return name_; }
  bool has_command(std::string_view command) const override { return queries_.contains(command); }
  // The map lookup is dereferenced without a check, so callers must first confirm has_command, as
  // Application::invoke_builtin does. The reply is given on the calling thread.
  void invoke(BuiltinCall call, ReplyFn reply) override {
    reply({true, queries_.find(call.command)->second(call.window)});
  }

 private:
  std::string name_;
  std::map<std::string, Query, std::less<>> queries_;
};

nlohmann::json size_json(PhysicalSize size) { return {{"width", size.width}, {"height", size.height}}; }
nlohmann::json position_json(PhysicalPosition position) { return {{"x", position.x}, {"y", position.y}}; }

}  // namespace

// The identity fields are copied once here, with the version formatted through Version::to_string,
// so later changes to the Identity do not reach the answers.
std::unique_ptr<Module> make_app_module(const Identity& identity) {
  const std::string name = identity.product_name;
  const std::string version = identity.version.to_string();
  const std::string identifier = identity.identifier;
  return std::make_unique<QueryModule>(
      "app", std::map<std::string, Query, std::less<>>{
                 {"name", [name](const WindowHandle&) { return nlohmann::json(name); }},
                 {"version", [version](const WindowHandle&) { return nlohmann::json(version); }},
                 {"identifier", [identifier](const WindowHandle&) { return nlohmann::json(identifier); }},
                 {"shell_version", [](const WindowHandle&) { return nlohmann::json(kShellVersion); }},
                 {"supports_multiple_windows", [](const WindowHandle&) { return nlohmann::json(false); }},
             });
}

// Each query reads the window passed in the call rather than any stored window, so every caller
// gets its own window's state.
std::unique_ptr<Module> make_window_module() {
  return std::make_unique<QueryModule>(
      "window",
      std::map<std::string, Query, std::less<>>{
          {"title", [](const WindowHandle& w) { return nlohmann::json(w.title()); }},
          {"inner_size", [](const WindowHandle& w) { return size_json(w.inner_size()); }},
          {"outer_size", [](const WindowHandle& w) { return size_json(w.outer_size()); }},
          {"inner_position", [](const WindowHandle& w) { return position_json(w.inner_position()); }},
          {"outer_position", [](const WindowHandle& w) { return position_json(w.outer_position()); }},
          {"scale_factor", [](const WindowHandle& w) { return nlohmann::json(w.scale_factor()); }},
          {"is_focused", [](const WindowHandle& w) { return nlohmann::json(w.is_focused()); }},
          {"is_visible", [](const WindowHandle& w) { return nlohmann::json(w.is_visible()); }},
          {"is_maximized", [](const WindowHandle& w) { return nlohmann::json(w.is_maximized()); }},
          {"is_minimized", [](const WindowHandle& w) { return nlohmann::json(w.is_minimized()); }},
          {"is_fullscreen", [](const WindowHandle& w) { return nlohmann::json(w.is_fullscreen()); }},
          {"is_resizable", [](const WindowHandle& w) { return nlohmann::json(w.is_resizable()); }},
          {"is_decorated", [](const WindowHandle& w) { return nlohmann::json(w.is_decorated()); }},
      });
}

}  // namespace quillmere::shell
