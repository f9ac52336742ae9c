/*
 * Turns page messages into command calls and decides where the window's web view may go. start
 * must run before serve, invoke or navigate, because it sets the loop and builds the asset server
 * they use. stop, which the destructor also runs, drops the server. invoke screens each message,
 * then routes plugin: names through the permission list to the modules and all other names to the
 * optional handler; their answers reach the page through to_main_loop.
 */
#include <quillmere/shell/application.hpp>

#include <atomic>
#include <cstdio>
#include <random>
#include <utility>

#include "core_modules.hpp"
#include "page_scripts.hpp"

namespace quillmere::shell {
namespace {

constexpr std::string_view kBuiltinPrefix = "plugin:";

// Compares equal-length keys by ORing the XOR of each byte pair, so it visits every byte rather
// than stopping at the first difference.
bool same_key(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  for (std::size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

}  // namespace

// "index.html" and "/index.html" give the same URL, and an empty path gives the origin plus "/".
std::string app_url(std::string_view path) {
  std::string url(kAppOrigin);
  if (path.empty() || path.front() != '/') url += '/';
  url += path;
  return url;
}

// The slash belongs to the prefix, so an origin followed by more host text is not an application
// page.
bool is_app_page(std::string_view uri) {
  const std::string origin = std::string(kAppOrigin) + "/";
  return uri.substr(0, origin.size()) == origin;
}

// Four 32-bit draws, printed as eight hex digits each, give a 32-character key.
std::string random_invoke_key() {
  std::random_device device;
  std::string key;
  for (int i = 0; i < 4; ++i) {
    char part[9];
    std::snprintf(part, sizeof part, "%08x", static_cast<unsigned>(device()));
    key += part;
  }
  return key;
}

Application::Application(Context context, std::vector<std::unique_ptr<Module>> modules,
                         std::shared_ptr<CommandHandler> handler)
    : context_(std::move(context)), modules_(std::move(modules)), handler_(std::move(handler)) {}

Application::~Application() { stop(); }

void Application::stop() { assets_.reset(); }

void Application::start(MainLoop& loop) {
  loop_ = &loop;
  assets_ = std::make_unique<AssetServer>(context_.assets, loop);
}

std::vector<std::string> Application::page_scripts(std::string_view invoke_key) const {
  std::string bridge(scripts::kBridge);
  const std::string placeholder = "__QUILLMERE_INVOKE_KEY__";
  // The key goes in as a quoted, escaped JSON string. The bridge comes first, then each module's
  // non-empty script in module order.
  bridge.replace(bridge.find(placeholder), placeholder.size(), nlohmann::json(std::string(invoke_key)).dump());
  std::vector<std::string> out{std::move(bridge)};
  for (const auto& module : modules_)
    if (auto script = module->page_script(); !script.empty()) out.push_back(std::move(script));
  return out;
}

void Application::serve(std::string_view url_path, std::function<void(AssetResponse)> respond) {
  assets_->serve(url_path, std::move(respond));
}

ReplyFn Application::to_main_loop(PageReply reply) {
  // All copies of the returned function share this flag, so only the first answer, from any
  // thread, is posted.
  auto answered = std::make_shared<std::atomic<bool>>(false);
  return [loop = loop_, answered, reply = std::move(reply)](CommandReply answer) {
    if (answered->exchange(true)) return;  // a second answer is a handler's fault; the page keeps the first
    loop->post([reply, answer = std::move(answer)] { reply(answer); });
  };
}

void Application::invoke(const PageRef& page, nlohmann::json message, PageReply reply) {
  // Refusals here and in invoke_builtin answer at once on the calling thread; only module and
  // handler answers are posted to the loop.
  if (!is_app_page(page.uri)) return reply({false, "invoke refused: the page is not the application's own"});
  if (!message.is_object()) return reply({false, "invoke refused: malformed message"});
  const auto key = message.find("key");
  if (key == message.end() || !key->is_string() || !same_key(key->get_ref<const std::string&>(), page.invoke_key))
    return reply({false, "invoke refused: invalid invoke key"});
  const auto cmd = message.find("cmd");
  if (cmd == message.end() || !cmd->is_string()) return reply({false, "invoke refused: malformed message"});
  const std::string name = cmd->get<std::string>();
  const auto given = message.find("args");
  // Absent or null args become an empty object, and any other non-object value is refused below.
  nlohmann::json args = given == message.end() || given->is_null() ? nlohmann::json::object() : std::move(*given);
  if (!args.is_object()) return reply({false, "invalid args for command `" + name + "`: expected an object"});

  if (name.starts_with(kBuiltinPrefix)) return invoke_builtin(page.window, name, std::move(args), std::move(reply));
  if (!handler_ || !handler_->handles(name)) return reply({false, "Command " + name + " not found"});
  handler_->invoke(CommandCall{name, std::move(args), page.window.label()}, to_main_loop(std::move(reply)));
}

bool Application::navigate(const WindowHandle& window, const Navigation& navigation) {
  const NavigationOutcome outcome = decide_navigation(navigation);
  // Only open_outside reaches the opener, and it passes the same permission check a page call
  // gets.
  if (outcome == NavigationOutcome::open_outside) {
    // Nobody waits for the opener's answer: a refused address simply opens nothing.
    invoke_builtin(window, builtin_command_name("opener", "open_url"), {{"url", navigation.uri}},
                   [](const CommandReply&) {});
  }
  return outcome == NavigationOutcome::follow;
}

void Application::invoke_builtin(const WindowHandle& window, const std::string& name, nlohmann::json args,
                                 PageReply reply) {
  const std::string_view full(name);
  const std::size_t bar = full.find('|');
  if (bar == std::string_view::npos) return reply({false, "Command " + name + " not found"});
  // "plugin:window|title" yields module "window" and command "title".
  const std::string_view module_name = full.substr(kBuiltinPrefix.size(), bar - kBuiltinPrefix.size());
  const std::string_view command = full.substr(bar + 1);

  const auto decision = context_.permissions.check({window.label(), PageContext::local}, module_name, command);
  if (!decision.granted) return reply({false, decision.refusal});
  // The first module with that name and command answers, so the core modules that Builder::build
  // puts first win over added modules of the same name.
  for (const auto& module : modules_) {
    if (module->name() != module_name || !module->has_command(command)) continue;
    return module->invoke(BuiltinCall{std::string(command), std::move(args), *decision.granted, window},
                          to_main_loop(std::move(reply)));
  }
  reply({false, "Command " + name + " not found"});
}

Builder Builder::with_defaults() { return Builder(); }

Builder& Builder::module(std::unique_ptr<Module> module) {
  modules_.push_back(std::move(module));
  return *this;
}

Builder& Builder::command_handler(std::shared_ptr<CommandHandler> handler) {
  handler_ = std::move(handler);
  return *this;
}

// The builder's modules and handler are moved out, which leaves the builder empty.
std::unique_ptr<Application> Builder::build(Context context) {
  std::vector<std::unique_ptr<Module>> modules;
  modules.push_back(make_app_module(context.identity));
  modules.push_back(make_window_module());
  for (auto& module : modules_) modules.push_back(std::move(module));
  modules_.clear();
  return std::make_unique<Application>(std::move(context), std::move(modules), std::move(handler_));
}

}  // namespace quillmere::shell
