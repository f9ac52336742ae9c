// The environment GTK and WebKit read as they start: set once, before either does, by the program
// and by anything that must start a web view the way the program does.
#pragma once

namespace quillmere::shell::gtk {

// Keeps GL unloaded on a machine without a GPU and skips session-bus launches that cannot
// succeed; a value the user set is kept. Returns whether the machine has a GPU render node, in
// which case the web view may composite with it.
bool prepare_platform_environment();

}  // namespace quillmere::shell::gtk
