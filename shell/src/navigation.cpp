#include <quillmere/shell/navigation.hpp>

#include <quillmere/shell/application.hpp>

namespace quillmere::shell {
namespace {

std::string lower_ascii(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

std::string scheme_of(std::string_view uri) {
  const std::size_t colon = uri.find(':');
  return colon == std::string_view::npos ? std::string() : lower_ascii(uri.substr(0, colon));
}

// A frame's inline document (`srcdoc`). WebKit cannot tell a frame's navigation from the
// window's, but a window is never sent to "about:srcdoc"; every other inline document ("about:blank",
// "data:", "blob:") could replace the application, so none is followed.
bool is_frame_document(std::string_view uri) { return lower_ascii(uri) == "about:srcdoc"; }

}  // namespace

NavigationOutcome decide_navigation(const Navigation& navigation) {
  const bool asked_by_reader = navigation.cause != NavigationCause::other || navigation.user_gesture;
  const bool own = is_app_page(navigation.uri);
  if (own && !navigation.new_window) return NavigationOutcome::follow;
  if (is_frame_document(navigation.uri)) {
    const bool page_loads_it = navigation.cause == NavigationCause::other && !navigation.new_window;
    return page_loads_it ? NavigationOutcome::follow : NavigationOutcome::refuse;
  }
  // A new window of the application's own pages: this shell has one window.
  if (own) return NavigationOutcome::refuse;
  // The opener cannot repeat a form's POST: opening its address would be another request.
  const bool plain_get = navigation.method.empty() || lower_ascii(navigation.method) == "get";
  return asked_by_reader && plain_get ? NavigationOutcome::open_outside : NavigationOutcome::refuse;
}

}  // namespace quillmere::shell
