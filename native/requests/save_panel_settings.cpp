/*
 * Turns a suggested file name into save panel settings. Their single filter is chosen by asking
 * GIO for the content type of the name's extension.
 */
#include "quillmere/requests/save_panel_settings.hpp"

#include <memory>
#include <string>

#include <gio/gio.h>

namespace quillmere::requests {
namespace {

constexpr std::string_view kPlainText = "text/plain";
constexpr std::string_view kGenericData = "application/octet-stream";

// Releases GIO-allocated strings with g_free when the owning pointer goes out of scope.
struct GFreeDeleter {
  void operator()(gchar* p) const { g_free(p); }
};
using GString_ = std::unique_ptr<gchar, GFreeDeleter>;

std::string description_of(const std::string& content_type) {
  const GString_ description(g_content_type_get_description(content_type.c_str()));
  // Falls back to the content type itself when GIO has no description for it.
  return description ? std::string(description.get()) : content_type;
}

}  // namespace

std::string_view file_extension(std::string_view filename) {
  const auto dot = filename.rfind('.');
  // rfind takes the last dot, so "archive.tar.gz" gives "gz".
  if (dot == std::string_view::npos || dot == 0 || dot + 1 == filename.size()) return {};
  return filename.substr(dot + 1);
}

SavePanelFilter filter_for_name(std::string_view filename) {
  const auto extension = file_extension(filename);
  if (extension.empty()) {
    const std::string type(kPlainText);
    return {description_of(type), type, {}};
  }
  const std::string pattern = "*." + std::string(extension);
  gboolean uncertain = FALSE;
  // The guess is made from the pattern name alone, with no data to sniff.
  const GString_ guessed(g_content_type_guess(pattern.c_str(), nullptr, 0, &uncertain));
  const std::string type = guessed ? std::string(guessed.get()) : std::string();
  // A missing guess, the generic type itself, or a type not derived from it gives a pattern-only
  // filter named by its pattern, such as {"*.xyz", "", {"*.xyz"}}.
  if (type.empty() || type == kGenericData || !g_content_type_is_a(type.c_str(), kGenericData.data())) {
    return {pattern, {}, {pattern}};
  }
  return {description_of(type), type, {pattern}};
}

SavePanelSettings save_panel_settings(std::string_view filename) {
  return {std::string(kSavePanelTitle), std::string(filename), true, filter_for_name(filename)};
}

}  // namespace quillmere::requests
