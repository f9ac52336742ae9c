// The application context: this program's identity, its one window, its icon, its embedded
// front end and the permission list of the shell's built-in commands, all fixed at build time.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <variant>

#include <quillmere/shell/context.hpp>

namespace quillmere::app {

// The built-in values that must parse; a value that does not is a build defect.
struct ContextSource {
  std::string version;
  std::string dev_url;
  std::string window_pattern;
};

// The values compiled into this build.
ContextSource built_in_source();

class ContextDefect : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Builds the context around `files`; throws ContextDefect when a built-in value does not parse.
shell::Context build_app_context(shell::EmbeddedFiles files, const ContextSource& source = built_in_source());

// The stack of the context thread: 8 MiB.
inline constexpr std::size_t kContextThreadStack = 8u * 1024u * 1024u;
// The context thread's name (at most 15 characters, the system's limit).
inline constexpr const char* kContextThreadName = "gen-app-context";

struct ThreadCreateFailure {
  std::string error;  // the system's error text
};
struct ContextBuildFailure {
  std::string reason;
};
using ContextThreadResult = std::variant<shell::Context, ThreadCreateFailure, ContextBuildFailure>;

// Runs `build` on a new thread named kContextThreadName with a stack of `stack_size` bytes and
// waits for it to end.
ContextThreadResult build_on_context_thread(std::function<shell::Context()> build,
                                            std::size_t stack_size = kContextThreadStack);

}  // namespace quillmere::app
