/*
 * Parses and prints semantic versions: three numbers without leading zeros, an optional
 * pre-release after '-' and an optional build after '+'.
 */
#include <charconv>
#include <regex>

#include <quillmere/shell/context.hpp>

namespace quillmere::shell {

std::optional<Version> Version::parse(std::string_view text) {
  static const std::regex kPattern(
      R"(^(0|[1-9]\d*)\.(0|[1-9]\d*)\.(0|[1-9]\d*)(?:-((?:0|[1-9]\d*|\d*[A-Za-z-][0-9A-Za-z-]*)(?:\.(?:0|[1-9]\d*|\d*[A-Za-z-][0-9A-Za-z-]*))*))?(?:\+([0-9A-Za-z-]+(?:\.[0-9A-Za-z-]+)*))?$)");
  std::match_results<std::string_view::const_iterator> m;
  if (!std::regex_match(text.begin(), text.end(), m, kPattern)) return std::nullopt;
  Version v;
  unsigned* parts[] = {&v.major, &v.minor, &v.patch};
  for (int i = 0; i < 3; ++i) {
    const auto& group = m[i + 1];
    // A part that matches the pattern but does not fit an unsigned fails here, since the pattern
    // sets no limit on digit count.
    const auto [end, error] = std::from_chars(&*group.first, &*group.first + group.length(), *parts[i]);
    if (error != std::errc{}) return std::nullopt;
  }
  // Unmatched optional groups give empty strings, so "1.2.3" has no pre-release or build, and
  // to_string prints it back unchanged.
  v.pre_release = m[4].str();
  v.build = m[5].str();
  return v;
}

std::string Version::to_string() const {
  std::string out = std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
  if (!pre_release.empty()) out += "-" + pre_release;
  if (!build.empty()) out += "+" + build;
  return out;
}

}  // namespace quillmere::shell
