/*
 * Decides which builtin commands a window may call and which addresses the opener may open.
 * glob_match, where only '*' is special, serves both checks: PermissionList::check matches window
 * labels, and UrlScope::permits matches normalized URLs against deny patterns first, then allow
 * patterns. core_default_permissions builds the default grant list.
 */
#include <quillmere/shell/permissions.hpp>

#include <boost/url/parse.hpp>
#include <boost/url/url.hpp>

#include <initializer_list>

namespace quillmere::shell {

// '*' matches any run of characters, including none, and every other character matches only
// itself. An empty pattern matches only empty text.
bool glob_match(std::string_view pattern, std::string_view text) {
  // Iterative matching with one backtrack point: linear in practice, no recursion.
  std::size_t p = 0, t = 0, star = std::string_view::npos, resume = 0;
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = t;
    } else if (p < pattern.size() && pattern[p] == text[t]) {
      ++p;
      ++t;
    } else if (star != std::string_view::npos) {
      // On a mismatch the last star absorbs one more character. With "a*c" against "abbc", the
      // star first covers nothing, then "b", then "bb", where "c" matches.
      p = star + 1;
      t = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

bool UrlScope::permits(std::string_view url) const {
  auto parsed = boost::urls::parse_uri(url);
  if (!parsed) return false;
  boost::urls::url normal(*parsed);
  // Patterns see the normalized form rather than the text as given. A deny match wins over any
  // allow match, and an address that no allow pattern matches is refused.
  normal.normalize();
  const std::string_view text = normal.buffer();
  for (const auto& pattern : deny)
    if (glob_match(pattern, text)) return false;
  for (const auto& pattern : allow)
    if (glob_match(pattern, text)) return true;
  return false;
}

std::string builtin_command_name(std::string_view module, std::string_view command) {
  std::string name = "plugin:";
  name += module;
  name += '|';
  name += command;
  return name;
}

PermissionList::Decision PermissionList::check(const CallSite& site, std::string_view module,
                                               std::string_view command) const {
  for (const auto& entry : entries_) {
    // The first entry whose module, command and context match, and whose window globs cover the
    // label, grants the call. That entry is what the module receives as the permission.
    if (entry.module != module || entry.command != command || entry.context != site.context) continue;
    for (const auto& window : entry.windows)
      if (glob_match(window, site.window_label)) return {&entry, {}};
  }
  return {nullptr, "Command " + builtin_command_name(module, command) + " not allowed by ACL"};
}

std::vector<Permission> core_default_permissions(const std::vector<std::string>& windows) {
  struct ModuleDefaults {
    const char* module;
    std::initializer_list<const char*> commands;
  };
  static const ModuleDefaults kDefaults[] = {
      {"app",
       {"bundle_type", "identifier", "name", "register_listener", "remove_listener", "supports_multiple_windows",
        "shell_version", "version"}},
      {"event", {"emit", "emit_to", "listen", "unlisten"}},
      {"image", {"from_bytes", "from_path", "new", "rgba", "size"}},
      {"menu",
       {"append", "create_default", "get", "insert", "is_checked", "is_enabled", "items", "new", "popup", "prepend",
        "remove", "remove_at", "set_accelerator", "set_as_app_menu", "set_as_help_menu_for_nsapp",
        "set_as_window_menu", "set_as_windows_menu_for_nsapp", "set_checked", "set_enabled", "set_icon", "set_text",
        "text"}},
      {"path",
       {"basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve", "resolve_directory"}},
      {"resources", {"close"}},
      {"tray",
       {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template", "set_icon_with_as_template",
        "set_menu", "set_show_menu_on_left_click", "set_temp_dir_path", "set_title", "set_tooltip", "set_visible"}},
      {"webview", {"get_all_webviews", "internal_toggle_devtools", "webview_position", "webview_size"}},
      {"window",
       {"activity_name", "available_monitors", "current_monitor", "cursor_position", "get_all_windows",
        "inner_position", "inner_size", "internal_toggle_maximize", "is_always_on_top", "is_closable",
        "is_decorated", "is_enabled", "is_focused", "is_fullscreen", "is_maximizable", "is_maximized",
        "is_minimizable", "is_minimized", "is_resizable", "is_visible", "monitor_from_point", "outer_position",
        "outer_size", "primary_monitor", "scale_factor", "scene_identifier", "theme", "title"}},
  };
  // Each command gets its own entry for the given window patterns, in local context and without a
  // URL scope. An entry grants only a name, and a call still needs a module that has the command.
  std::vector<Permission> out;
  for (const auto& defaults : kDefaults)
    for (const char* command : defaults.commands)
      out.push_back({defaults.module, command, windows, PageContext::local, std::nullopt});
  return out;
}

}  // namespace quillmere::shell
