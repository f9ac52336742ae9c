// Where the main web view may go. It shows the application's own pages and nothing else: a
// navigation to any other address (a plain link, a form, a script setting `location`, a request
// for a new window) is refused, so the application and its command object stay in place. A
// refused navigation the reader asked for (a link, a form or a gesture) with GET is handed to the
// opener, whose rules decide what opens outside: an https address opens in the default browser,
// anything else opens nothing.
#pragma once

#include <string>

namespace quillmere::shell {

// How a navigation came about.
enum class NavigationCause { link, form, other };

struct Navigation {
  std::string uri;
  std::string method = "GET";
  NavigationCause cause = NavigationCause::other;
  bool user_gesture = false;
  bool new_window = false;  // target "_blank", `window.open`
};

enum class NavigationOutcome {
  follow,        // load it in the web view
  refuse,        // stay, open nothing
  open_outside,  // stay, and hand the address to the opener
};

// The outcome for a navigation of the main web view, in any of its frames. A frame's inline
// document ("about:srcdoc") that the page itself loads is followed; a link or a form leading to
// one is not, and no other inline document ("about:blank", "data:", "blob:") is ever followed:
// WebKit does not say which frame navigates, and in the window one would replace the application.
NavigationOutcome decide_navigation(const Navigation& navigation);

}  // namespace quillmere::shell
