// Fuzz target: any request path resolves to the entry page, to nothing, or to the one table
// file that the path names (with the ".html" and "/index.html" fallbacks), never to a file
// reached through "..", ".", an encoded separator or a NUL.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include <quillmere/embedded/front_end.hpp>
#include <quillmere/shell/asset_server.hpp>

namespace {

std::string decode(std::string_view path) {
  std::string out;
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (path[i] == '%' && i + 2 < path.size()) {
      out += static_cast<char>(std::stoi(std::string(path.substr(i + 1, 2)), nullptr, 16));
      i += 2;
    } else {
      out += path[i];
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quillmere::shell;
  static const EmbeddedFiles files(quillmere::embedded::front_end_table());
  static const EmbeddedFile* entry = files.find("/index.html");
  const std::string_view path(reinterpret_cast<const char*>(data), size);
  const ResolvedAsset asset = resolve_asset(files, path);
  if (asset.file == nullptr || asset.file == entry) return 0;
  if (asset.entry_page_fallback) std::abort();
  // Another file: the request named it plainly.
  using namespace std::string_view_literals;
  for (std::string_view bad : {"%2f"sv, "%2F"sv, "%5c"sv, "%5C"sv, "%00"sv, "\\"sv, "\0"sv})
    if (path.find(bad) != std::string_view::npos) std::abort();
  const std::string name = decode(path);
  std::size_t start = 1;
  while (start <= name.size()) {
    const std::size_t end = std::min(name.find('/', start), name.size());
    const std::string_view segment(name.data() + start, end - start);
    if (segment == "." || segment == "..") std::abort();
    start = end + 1;
  }
  std::string base = name;
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  const std::string_view served = asset.file->path;
  if (served != name && served != base + ".html" && served != base + "/index.html") std::abort();
  return 0;
}
