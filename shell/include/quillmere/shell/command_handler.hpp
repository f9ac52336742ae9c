// The boundary between the window shell and the application's own commands.
//
// The page calls `nativeShellBridge.invoke(name, args)`. The shell checks the page and its invoke
// key, answers its own built-in commands itself (after the permission check), and hands every
// other name to the one CommandHandler installed on the application builder. A name the handler
// does not know is rejected by the shell with "Command {name} not found".
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace quillmere::shell {

struct CommandCall {
  std::string name;            // e.g. "mac_native_request"
  nlohmann::json args;         // the page's argument object (an object; `{}` when none was given)
  std::string window_label;    // the calling window, e.g. "main"
};

// The answer to one call. `ok` resolves the page's promise with `payload`; otherwise the promise
// is rejected with `payload` (a string code or an error object).
struct CommandReply {
  bool ok = false;
  nlohmann::json payload;
};

// Called exactly once per call, from any thread; the shell hands it to the main loop itself.
using ReplyFn = std::function<void(CommandReply)>;

class CommandHandler {
 public:
  virtual ~CommandHandler() = default;
  // Whether `name` is one of the application's commands.
  virtual bool handles(std::string_view name) const = 0;
  // Starts the command; must return at once and answer through `reply` exactly once.
  virtual void invoke(CommandCall call, ReplyFn reply) = 0;
};

}  // namespace quillmere::shell
