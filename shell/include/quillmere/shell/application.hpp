// The application as the shell runs it: the context, the modules, the one command handler, and
// the page-facing work every backend shares (serving the scheme, routing `invoke` calls).
//
// A backend (shell/gtk, shell/scripted) owns the windows and the main loop; it calls `start`
// with its main loop, then feeds scheme requests and page messages in and carries answers out.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include <quillmere/shell/asset_server.hpp>
#include <quillmere/shell/command_handler.hpp>
#include <quillmere/shell/context.hpp>
#include <quillmere/shell/main_loop.hpp>
#include <quillmere/shell/module.hpp>
#include <quillmere/shell/navigation.hpp>
#include <quillmere/shell/window.hpp>

namespace quillmere::shell {

// The application's private scheme; pages are served from "quillmere-app://localhost/".
inline constexpr std::string_view kAppScheme = "quillmere-app";
inline constexpr std::string_view kAppOrigin = "quillmere-app://localhost";
// The name of the page's message handler that carries `invoke` calls.
inline constexpr std::string_view kInvokeHandlerName = "quillmereInvoke";

// The address of `path` (e.g. "index.html") under the application's scheme.
std::string app_url(std::string_view path);
// Whether `uri` is a page of the application's own (its scheme and host).
bool is_app_page(std::string_view uri);
// 128 random bits as hex, for one page's invoke key.
std::string random_invoke_key();

// One page as a backend reports it with a message.
struct PageRef {
  std::string uri;             // the web view's current address
  std::string invoke_key;      // the key injected into this page
  const WindowHandle& window;  // the window that shows it
};

// Called on the main loop with the answer to the page.
using PageReply = std::function<void(const CommandReply&)>;

class Application {
 public:
  Application(Context context, std::vector<std::unique_ptr<Module>> modules,
              std::shared_ptr<CommandHandler> handler);
  ~Application();

  const Context& context() const { return context_; }

  // Binds the backend's main loop; call once before serving or invoking.
  void start(MainLoop& loop);
  // Finishes the work in flight and stops the workers; nothing is posted to the loop afterwards.
  void stop();

  // The scripts to run at the start of every page, bridge first.
  std::vector<std::string> page_scripts(std::string_view invoke_key) const;

  // Serves one request of the application's scheme (the path of its address).
  void serve(std::string_view url_path, std::function<void(AssetResponse)> respond);

  // Routes one `invoke` message {key, cmd, args} from `page`; answers on the main loop. The
  // message is taken whole and its arguments are moved on, never copied: a page may nest them
  // deeper than a recursive walk could follow.
  void invoke(const PageRef& page, nlohmann::json message, PageReply reply);

  // Decides a navigation of `window`'s web view (see navigation.hpp): whether to follow it. An
  // address to open outside goes to the opener's `open_url`, through the same permission and
  // scope checks as a call from the page.
  bool navigate(const WindowHandle& window, const Navigation& navigation);

 private:
  ReplyFn to_main_loop(PageReply reply);
  void invoke_builtin(const WindowHandle& window, const std::string& name, nlohmann::json args, PageReply reply);

  Context context_;
  std::vector<std::unique_ptr<Module>> modules_;
  std::shared_ptr<CommandHandler> handler_;
  MainLoop* loop_ = nullptr;
  std::unique_ptr<AssetServer> assets_;
};

// The application builder: the shell's defaults (its core modules), then the program's modules
// and its one command handler.
class Builder {
 public:
  static Builder with_defaults();

  Builder& module(std::unique_ptr<Module> module);
  Builder& command_handler(std::shared_ptr<CommandHandler> handler);
  std::unique_ptr<Application> build(Context context);

 private:
  Builder() = default;
  std::vector<std::unique_ptr<Module>> modules_;
  std::shared_ptr<CommandHandler> handler_;
};

}  // namespace quillmere::shell
