/*
 * Maps a scheme request path to an embedded file and answers it through the main loop.
 * resolve_asset decodes and screens the path with plain_path, then tries the exact file, an .html
 * file and a directory index, and falls back to the entry page. content_type_for picks the type
 * from the extension. serve decodes brotli files with help from the shared decoded-file cache and
 * posts every answer to the loop, 404 and 500 included, so respond never runs inside serve.
 */
#include <quillmere/shell/asset_server.hpp>

#include <array>
#include <iostream>
#include <optional>
#include <utility>

namespace quillmere::shell {
namespace {

constexpr std::string_view kEntryPage = "/index.html";

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The decoded path when it is a plain absolute path; nothing otherwise.
std::optional<std::string> plain_path(std::string_view url_path) {
  if (url_path.empty() || url_path.front() != '/') return std::nullopt;
  std::string decoded;
  decoded.reserve(url_path.size());
  for (std::size_t i = 0; i < url_path.size(); ++i) {
    char c = url_path[i];
    if (c == '%') {
      // An escape needs two more characters: "/%4" is refused, while "/%41" decodes to "/A".
      if (i + 2 >= url_path.size()) return std::nullopt;
      const int hi = hex_value(url_path[i + 1]);
      const int lo = hex_value(url_path[i + 2]);
      if (hi < 0 || lo < 0) return std::nullopt;
      c = static_cast<char>(hi * 16 + lo);
      // An escaped slash, backslash or percent sign is refused, so decoding can neither add a path
      // separator nor leave an escape for a second decoding.
      if (c == '/' || c == '\\' || c == '%') return std::nullopt;
      i += 2;
    }
    if (c == '\0' || c == '\\' || c == '?' || c == '#') return std::nullopt;
    decoded += c;
  }
  // No empty, "." or ".." segment (one trailing "/" is allowed).
  std::string_view rest(decoded);
  rest.remove_prefix(1);
  if (!rest.empty() && rest.back() == '/') rest.remove_suffix(1);
  // "/a//b" fails on its empty segment and "/a/../b" fails on "..", while "/a/b/" passes with its
  // one trailing slash.
  while (!rest.empty()) {
    const std::size_t end = std::min(rest.find('/'), rest.size());
    const std::string_view segment = rest.substr(0, end);
    if (segment.empty() || segment == "." || segment == "..") return std::nullopt;
    rest.remove_prefix(std::min(end + 1, rest.size()));
  }
  return decoded;
}

// `text` has static storage (a literal): the answer points at it.
AssetResponse text_response(int status, std::string_view text) {
  return {status, "text/plain", std::make_shared<const std::string_view>(text)};
}

}  // namespace

ResolvedAsset resolve_asset(const EmbeddedFiles& files, std::string_view url_path) {
  const EmbeddedFile* entry = files.find(kEntryPage);
  // An empty path or "/" is the entry page itself and does not count as a fallback. A path that
  // plain_path refuses falls back to the entry page with the flag set.
  if (url_path.empty() || url_path == "/") return {entry, false};
  const auto path = plain_path(url_path);
  if (!path) return {entry, true};

  std::string base = *path;
  if (const EmbeddedFile* file = files.find(base)) return {file, false};
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  for (const char* suffix : {".html", "/index.html"})
    if (const EmbeddedFile* file = files.find(base + suffix)) return {file, false};
  return {entry, true};
}

std::string_view content_type_for(std::string_view path) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 26> kTypes{{
      {".html", "text/html"},
      {".htm", "text/html"},
      {".js", "text/javascript"},
      {".mjs", "text/javascript"},
      {".css", "text/css"},
      {".json", "application/json"},
      {".map", "application/json"},
      {".wasm", "application/wasm"},
      {".svg", "image/svg+xml"},
      {".png", "image/png"},
      {".jpg", "image/jpeg"},
      {".jpeg", "image/jpeg"},
      {".gif", "image/gif"},
      {".webp", "image/webp"},
      {".avif", "image/avif"},
      {".ico", "image/vnd.microsoft.icon"},
      {".cur", "image/x-icon"},
      {".woff", "font/woff"},
      {".woff2", "font/woff2"},
      {".ttf", "font/ttf"},
      {".otf", "font/otf"},
      {".pfb", "application/x-font-type1"},
      {".pdf", "application/pdf"},
      {".txt", "text/plain"},
      {".md", "text/markdown"},
      {".xml", "application/xml"},
  }};
  const std::size_t slash = path.rfind('/');
  const std::size_t dot = path.rfind('.');
  // Only a dot in the last segment counts: "/v1.2/readme" has no extension, and "/logo.PNG" is
  // lowered to ".png".
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
    return "application/octet-stream";
  std::string extension(path.substr(dot));
  for (char& c : extension)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  for (const auto& [ext, type] : kTypes)
    if (ext == extension) return type;
  return "application/octet-stream";
}

void AssetServer::serve(std::string_view url_path, std::function<void(AssetResponse)> respond) {
  const ResolvedAsset asset = resolve_asset(files_, url_path);
  // This is null only when the bundle has no entry page, since every other path falls back to that
  // page.
  if (!asset.file) {
    loop_.post([respond = std::move(respond)] { respond(text_response(404, "not found")); });
    return;
  }
  if (asset.entry_page_fallback)
    std::clog << "quillmere-shell: no embedded file for the request; serving " << kEntryPage << "\n";
  const EmbeddedFile* file = asset.file;
  std::string type(content_type_for(file->path));
  // Every file is small enough to decode here (the large ones are stored as they are and answered
  // with the executable's own bytes): a hand-off to another thread would cost more than the
  // decoding itself on a busy machine.
  SharedBytes bytes = file->brotli ? cache_.find(file) : nullptr;
  // On a cache miss the file is decoded here and then offered to the cache, which may decline to
  // keep it.
  if (!bytes) {
    bytes = files_.bytes(*file);
    if (bytes && file->brotli) cache_.keep(file, bytes);
  }
  AssetResponse response =
      bytes ? AssetResponse{200, std::move(type), std::move(bytes)} : text_response(500, "damaged embedded file");
  loop_.post([respond = std::move(respond), response = std::move(response)]() mutable {
    respond(std::move(response));
  });
}

}  // namespace quillmere::shell
