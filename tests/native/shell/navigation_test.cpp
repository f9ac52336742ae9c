// Navigations of the main web view, as the shell decides them: the application's own pages are
// followed, everything else is refused and, when the reader asked for it, handed to the opener.
#include <gtest/gtest.h>

#include "test_support.hpp"

using quillmere::shell::Navigation;
using quillmere::shell::NavigationCause;
using quillmere::testing::RunningApp;

namespace {

// Short names for the causes used in the case table.
constexpr auto kLink = NavigationCause::link;
constexpr auto kForm = NavigationCause::form;
constexpr auto kOther = NavigationCause::other;

struct NavigationCase {
  const char* name;
  Navigation navigation;
  // Whether navigate lets the web view load the address itself.
  bool followed;
  bool opened;  // the address reached the default browser
};

class NavigationTest : public ::testing::TestWithParam<NavigationCase> {};

// Cases are reported under their name field, which gtest requires to be unique and made only of
// letters, digits and underscores.
TEST_P(NavigationTest, StaysInTheApplication) {
  RunningApp running;
  const auto& navigation = GetParam().navigation;
  // navigate returns whether the view follows the address; a refused address may in addition go to
  // the launcher, which records it.
  EXPECT_EQ(running.host->navigate(navigation), GetParam().followed);
  // The expected launcher contents are either the navigation's own address once or nothing.
  const std::vector<std::string> opened = GetParam().opened ? std::vector{navigation.uri} : std::vector<std::string>{};
  EXPECT_EQ(running.launcher->opened, opened);
}

// Only the application's own pages in the same view, and about:srcdoc, are followed. https reaches
// the browser by link, form GET, new window, or script with the fourth field set as in
// script_after_a_click. An https form POST is not opened even with that field set. http, mailto,
// file, the look-alike host, about:blank, data, blob and an own page in a new window are refused
// with nothing opened.
INSTANTIATE_TEST_SUITE_P(
    Navigations, NavigationTest,
    ::testing::Values(
        NavigationCase{"entry_page", {"quillmere-app://localhost/index.html"}, true, false},
        NavigationCase{"own_link", {"quillmere-app://localhost/index.html?x", "GET", kLink}, true, false},
        NavigationCase{"own_form_post", {"quillmere-app://localhost/index.html", "POST", kForm}, true, false},
        NavigationCase{"https_link", {"https://example.com/paper", "GET", kLink}, false, true},
        NavigationCase{"http_link", {"http://example.com/paper", "GET", kLink}, false, false},
        NavigationCase{"mailto_link", {"mailto:a@example.com", "GET", kLink}, false, false},
        NavigationCase{"file_link", {"file:///etc/passwd", "GET", kLink}, false, false},
        NavigationCase{"https_new_window", {"https://example.com/", "GET", kLink, true, true}, false, true},
        NavigationCase{"own_page_in_a_new_window", {"quillmere-app://localhost/index.html", "GET", kLink, true, true},
                       false, false},
        NavigationCase{"script_after_a_click", {"https://example.com/", "GET", kOther, true}, false, true},
        NavigationCase{"script_on_its_own", {"https://example.com/", "GET", kOther, false}, false, false},
        NavigationCase{"https_form_get", {"https://example.com/search?q=x", "GET", kForm}, false, true},
        NavigationCase{"https_form_post", {"https://example.com/submit", "POST", kForm, true}, false, false},
        NavigationCase{"http_form_post", {"http://example.com/submit", "POST", kForm, true}, false, false},
        NavigationCase{"look_alike_host", {"quillmere-app://localhost.example.com/", "GET", kLink}, false, false},
        NavigationCase{"frame_document", {"about:srcdoc"}, true, false},
        NavigationCase{"script_to_blank", {"about:blank"}, false, false},
        NavigationCase{"script_to_data", {"data:text/html,<p>x</p>"}, false, false},
        NavigationCase{"script_to_blob", {"blob:quillmere-app://localhost/4b1c"}, false, false},
        NavigationCase{"link_to_blank", {"about:blank", "GET", kLink}, false, false},
        NavigationCase{"link_to_data", {"data:text/html,<p>x</p>", "GET", kLink}, false, false},
        NavigationCase{"data_in_a_new_window", {"data:text/html,x", "GET", kOther, true, true}, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
