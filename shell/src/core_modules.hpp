// The shell's own modules whose queries it answers: "app" (identity) and "window" (the calling
// window's state).
#pragma once

#include <memory>

#include <quillmere/shell/context.hpp>
#include <quillmere/shell/module.hpp>

namespace quillmere::shell {

// The shell's version, answered by `plugin:app|shell_version`.
inline constexpr std::string_view kShellVersion = "1.0.0";

std::unique_ptr<Module> make_app_module(const Identity& identity);
std::unique_ptr<Module> make_window_module();

}  // namespace quillmere::shell
