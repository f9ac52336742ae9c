// The permission list of the shell's built-in commands and the scope of `open_url`.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "test_support.hpp"

using quillmere::shell::CallSite;
using quillmere::shell::PageContext;
using quillmere::shell::PermissionList;

namespace {

// Built on first use from the real embedded front end and shared by every test here. The language
// initialises a static local once even if several threads reach it, and the returned reference
// stays valid for the whole program.
const PermissionList& permissions() {
  static const auto context = quillmere::app::build_app_context(quillmere::testing::front_end());
  return context.permissions;
}

// Counting distinct module|command keys as well as the size shows that no entry is duplicated.
TEST(PermissionList, HoldsExactly93DistinctCommands) {
  EXPECT_EQ(permissions().size(), 93u);
  std::set<std::string> names;
  for (const auto& entry : permissions().entries()) names.insert(entry.module + "|" + entry.command);
  EXPECT_EQ(names.size(), 93u);
}

// The list module by module: the shell's default set of each core module plus the opener's
// `open_url`, every entry for the window "main" and the application's own pages.
TEST(PermissionList, GrantsExactlyTheseCommandsPerModule) {
  // The module sizes add up to the 93 above: 8, 4, 5, 22, 1, 8, 1, 12, 4 and 28.
  const std::map<std::string, std::set<std::string>> expected = {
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
      {"opener", {"open_url"}},
      {"path", {"basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve", "resolve_directory"}},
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
  // Restating the sizes means an edit to the expected sets alone cannot pass unnoticed.
  const std::map<std::string, std::size_t> counts = {{"app", 8},   {"event", 4},     {"image", 5}, {"menu", 22},
                                                     {"opener", 1}, {"path", 8},     {"resources", 1},
                                                     {"tray", 12},  {"webview", 4}, {"window", 28}};
  std::map<std::string, std::set<std::string>> granted;
  // Every entry is tied to window "main" and to local pages, and only opener entries carry a
  // scope.
  for (const auto& entry : permissions().entries()) {
    granted[entry.module].insert(entry.command);
    EXPECT_EQ(entry.windows, std::vector<std::string>{"main"}) << entry.module << "|" << entry.command;
    EXPECT_EQ(entry.context, PageContext::local) << entry.module << "|" << entry.command;
    EXPECT_EQ(entry.scope.has_value(), entry.module == "opener") << entry.module << "|" << entry.command;
  }
  EXPECT_EQ(granted, expected);
  for (const auto& [module, count] : counts) EXPECT_EQ(granted[module].size(), count) << module;
  const auto open_url = permissions().check(CallSite{"main", PageContext::local}, "opener", "open_url");
  ASSERT_NE(open_url.granted, nullptr);
  EXPECT_EQ(open_url.granted->scope->allow, std::vector<std::string>{"https://*"});
  EXPECT_TRUE(open_url.granted->scope->deny.empty());
}

// The defaults describe the one permitted call site: window "main" on a local page.
struct Call {
  const char* module;
  const char* command;
  const char* window = "main";
  PageContext context = PageContext::local;
};

class AllowedTest : public ::testing::TestWithParam<Call> {};

// On failure the refusal text is printed; on success the granted entry must name the requested
// command.
TEST_P(AllowedTest, IsGranted) {
  const auto& call = GetParam();
  const auto decision = permissions().check(CallSite{call.window, call.context}, call.module, call.command);
  ASSERT_NE(decision.granted, nullptr) << decision.refusal;
  EXPECT_EQ(decision.granted->command, call.command);
}

INSTANTIATE_TEST_SUITE_P(Commands, AllowedTest,
                         ::testing::Values(Call{"window", "title"}, Call{"window", "inner_size"},
                                           Call{"window", "scale_factor"}, Call{"window", "is_focused"},
                                           Call{"app", "version"}, Call{"app", "shell_version"},
                                           Call{"event", "listen"}, Call{"menu", "set_as_help_menu_for_nsapp"},
                                           Call{"path", "resolve_directory"}, Call{"resources", "close"},
                                           Call{"tray", "set_visible"}, Call{"webview", "webview_size"},
                                           Call{"image", "rgba"}, Call{"opener", "open_url"}));

struct Refused {
  Call call;
  const char* refusal;
};

class RefusedTest : public ::testing::TestWithParam<Refused> {};

// The refusal text is "Command plugin:<module>|<command> not allowed by ACL" in every case here.
// That includes an unknown module such as fs, a module name in the wrong case, another window, and
// a remote page.
TEST_P(RefusedTest, IsRefusedWithTheAclText) {
  const auto& [call, refusal] = GetParam();
  const auto decision = permissions().check(CallSite{call.window, call.context}, call.module, call.command);
  EXPECT_EQ(decision.granted, nullptr);
  EXPECT_EQ(decision.refusal, refusal);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, RefusedTest,
    ::testing::Values(Refused{{"window", "set_title"}, "Command plugin:window|set_title not allowed by ACL"},
                      Refused{{"window", "close"}, "Command plugin:window|close not allowed by ACL"},
                      Refused{{"window", "set_size"}, "Command plugin:window|set_size not allowed by ACL"},
                      Refused{{"webview", "create_webview"}, "Command plugin:webview|create_webview not allowed by ACL"},
                      Refused{{"opener", "open_path"}, "Command plugin:opener|open_path not allowed by ACL"},
                      Refused{{"fs", "read_file"}, "Command plugin:fs|read_file not allowed by ACL"},
                      Refused{{"Window", "title"}, "Command plugin:Window|title not allowed by ACL"},
                      Refused{{"window", "title", "settings"}, "Command plugin:window|title not allowed by ACL"},
                      Refused{{"window", "title", "main", PageContext::remote},
                              "Command plugin:window|title not allowed by ACL"}));

struct Address {
  const char* url;
  bool permitted;
};

class OpenUrlScopeTest : public ::testing::TestWithParam<Address> {};

// Checks the scope's own decision, with no launcher involved.
TEST_P(OpenUrlScopeTest, AllowsOnlyHttps) {
  const auto decision = permissions().check(CallSite{"main", PageContext::local}, "opener", "open_url");
  ASSERT_NE(decision.granted, nullptr);
  ASSERT_TRUE(decision.granted->scope);
  EXPECT_EQ(decision.granted->scope->permits(GetParam().url), GetParam().permitted) << GetParam().url;
}

// An uppercase scheme and host are permitted. A missing colon, a leading space, the empty string
// and every non-https scheme are not, including the application's own scheme.
INSTANTIATE_TEST_SUITE_P(Addresses, OpenUrlScopeTest,
                         ::testing::Values(Address{"https://example.com/", true},
                                           Address{"https://example.com/a?b=c#d", true},
                                           Address{"HTTPS://Example.COM/", true},
                                           Address{"http://example.com/", false},
                                           Address{"mailto:someone@example.com", false},
                                           Address{"tel:+886212345678", false},
                                           Address{"file:///etc/passwd", false},
                                           Address{"javascript:alert(1)", false},
                                           Address{"quillmere-app://localhost/index.html", false},
                                           Address{"https//example.com", false}, Address{"", false},
                                           Address{" https://example.com", false}));

struct Glob {
  const char* pattern;
  const char* text;
  bool matches;
};

class GlobTest : public ::testing::TestWithParam<Glob> {};

// Here * stands for any run of characters, possibly empty, and the rest of the pattern must match
// the whole text.
TEST_P(GlobTest, Matches) {
  EXPECT_EQ(quillmere::shell::glob_match(GetParam().pattern, GetParam().text), GetParam().matches);
}

INSTANTIATE_TEST_SUITE_P(Patterns, GlobTest,
                         ::testing::Values(Glob{"main", "main", true}, Glob{"main", "main2", false},
                                           Glob{"main*", "main2", true}, Glob{"*", "", true},
                                           Glob{"https://*", "https://", true}, Glob{"https://*", "http://x", false},
                                           Glob{"a*b*c", "aXbYbZc", true}, Glob{"a*b*c", "aXbYbZ", false}));

}  // namespace
