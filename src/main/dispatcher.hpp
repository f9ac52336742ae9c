// The dispatcher of the application's own commands.
//
// The shell hands it every command that is not one of the shell's built-ins. A known command is
// moved into its handler, which runs as its own task on a thread pool with one worker per core;
// `invoke` only starts the task and returns, and the task answers through the shell's reply
// exactly once. The pool's workers start with the first command: no command can come before the
// page has loaded, and starting them with the program would hold up the window's start. While a
// handler waits for its platform bridge it holds no worker (see quillmere/app/native_bridge.hpp).
// An unknown name is not handled; the shell rejects it with "Command {name} not found".
//
// Commands are a table from name to handler. A handler receives the page's argument object,
// decodes its arguments in order with `take_arg` (a missing or mistyped one ends the call with the
// shell's argument error naming the key and the command) and then calls its bridge. Adding a
// command is one entry in `application_commands()` (dispatcher.cpp), as the sign-in command is:
//
//   commands.emplace(social_auth::kCommandName, [](json args) {
//     return social_auth::run(take_arg<json>(args, "args", social_auth::kCommandName));
//   });
//
// where the handler returns boost::asio::awaitable<shell::CommandReply>. The awaitable runs after
// the handler has returned, so the coroutine it comes from takes its arguments by value.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include <boost/asio/awaitable.hpp>
#include <boost/asio/thread_pool.hpp>
#include <nlohmann/json.hpp>
#include <quillmere/shell/command_handler.hpp>

namespace quillmere::app {

using CommandTask = std::function<boost::asio::awaitable<shell::CommandReply>(nlohmann::json args)>;
using CommandTable = std::map<std::string, CommandTask, std::less<>>;

// The shell's argument error: "invalid args `{key}` for command `{command}`: {problem}".
class CommandArgumentError : public std::runtime_error {
 public:
  CommandArgumentError(std::string_view key, std::string_view command, std::string_view problem);
};

template <class T>
T take_arg(nlohmann::json& args, std::string_view key, std::string_view command);

// Arguments nested deeper than this are refused: writing them out again would recurse that deep.
inline constexpr std::size_t kMaxArgumentDepth = 256;

// Any JSON value, null included, nested at most kMaxArgumentDepth levels.
template <>
nlohmann::json take_arg<nlohmann::json>(nlohmann::json& args, std::string_view key, std::string_view command);

template <>
std::string take_arg<std::string>(nlohmann::json& args, std::string_view key, std::string_view command);

class Dispatcher final : public shell::CommandHandler {
 public:
  explicit Dispatcher(CommandTable commands, std::size_t workers = default_worker_count());
  // Stops the pool; tasks still waiting for a bridge are dropped without an answer.
  ~Dispatcher() override;

  bool handles(std::string_view name) const override;
  void invoke(shell::CommandCall call, shell::ReplyFn reply) override;

  static std::size_t default_worker_count();

 private:
  boost::asio::thread_pool& pool();

  CommandTable commands_;
  std::size_t workers_;
  std::once_flag pool_started_;
  std::optional<boost::asio::thread_pool> pool_;
};

// The application's commands: `mac_social_auth` and `mac_native_request`.
CommandTable application_commands();

}  // namespace quillmere::app
