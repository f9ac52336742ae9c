// A built-in module of the shell: its page script and its commands ("plugin:{name}|{command}").
#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include <quillmere/shell/command_handler.hpp>
#include <quillmere/shell/permissions.hpp>
#include <quillmere/shell/window.hpp>

namespace quillmere::shell {

struct BuiltinCall {
  std::string command;            // without the module, e.g. "open_url"
  nlohmann::json args;            // an object
  const Permission& permission;   // the entry that allowed the call (carries its scope)
  const WindowHandle& window;     // the calling window
};

class Module {
 public:
  virtual ~Module() = default;
  virtual std::string_view name() const = 0;
  // Script run at the start of every page; empty for none.
  virtual std::string page_script() const { return {}; }
  virtual bool has_command(std::string_view command) const = 0;
  // Runs on the main loop; answers through `reply` exactly once.
  virtual void invoke(BuiltinCall call, ReplyFn reply) = 0;
};

// The shell's argument error: "invalid args `{key}` for command `{command}`: {problem}".
std::string invalid_args(std::string_view key, std::string_view command, std::string_view problem);

}  // namespace quillmere::shell
