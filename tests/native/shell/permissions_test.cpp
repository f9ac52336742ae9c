// The permission list of the shell's built-in commands and the scope of `open_url`.
#include <gtest/gtest.h>

#include <set>

#include "test_support.hpp"

using quillmere::shell::CallSite;
using quillmere::shell::PageContext;
using quillmere::shell::PermissionList;

namespace {

const PermissionList& permissions() {
  static const auto context = quillmere::app::build_app_context(quillmere::testing::front_end());
  return context.permissions;
}

TEST(PermissionList, HoldsExactly93DistinctCommands) {
  EXPECT_EQ(permissions().size(), 93u);
  std::set<std::string> names;
  for (const auto& entry : permissions().entries()) names.insert(entry.module + "|" + entry.command);
  EXPECT_EQ(names.size(), 93u);
}

struct Call {
  const char* module;
  const char* command;
  const char* window = "main";
  PageContext context = PageContext::local;
};

class AllowedTest : public ::testing::TestWithParam<Call> {};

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

TEST_P(OpenUrlScopeTest, AllowsOnlyHttps) {
  const auto decision = permissions().check(CallSite{"main", PageContext::local}, "opener", "open_url");
  ASSERT_NE(decision.granted, nullptr);
  ASSERT_TRUE(decision.granted->scope);
  EXPECT_EQ(decision.granted->scope->permits(GetParam().url), GetParam().permitted) << GetParam().url;
}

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

TEST_P(GlobTest, Matches) {
  EXPECT_EQ(quillmere::shell::glob_match(GetParam().pattern, GetParam().text), GetParam().matches);
}

INSTANTIATE_TEST_SUITE_P(Patterns, GlobTest,
                         ::testing::Values(Glob{"main", "main", true}, Glob{"main", "main2", false},
                                           Glob{"main*", "main2", true}, Glob{"*", "", true},
                                           Glob{"https://*", "https://", true}, Glob{"https://*", "http://x", false},
                                           Glob{"a*b*c", "aXbYbZc", true}, Glob{"a*b*c", "aXbYbZ", false}));

}  // namespace
