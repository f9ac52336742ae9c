// Serving the embedded files to the web view under the application's scheme.
//
// The path of a request is resolved on the calling thread (a hash lookup). A file stored as it is
// is answered with the executable's own bytes; a compressed one (at most a few hundred KiB) from
// the decoded-file cache, or decoded there and then. Either way the answer is posted back to the
// main loop.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include <quillmere/shell/decoded_file_cache.hpp>
#include <quillmere/shell/embedded_files.hpp>
#include <quillmere/shell/main_loop.hpp>

namespace quillmere::shell {

struct ResolvedAsset {
  const EmbeddedFile* file = nullptr;  // null: nothing to serve (not even the entry page)
  bool entry_page_fallback = false;    // no candidate matched; the entry page stands in
};

// Which file answers `url_path` (the path of the request's address, still percent-encoded):
// the path itself ("" and "/" mean "/index.html"), then the path with ".html", then the path with
// "/index.html", then "/index.html". A path that is not plain (a "." or ".." segment, an encoded
// "/" or "\", a NUL, a bad escape) skips the candidates and gets the entry page.
ResolvedAsset resolve_asset(const EmbeddedFiles& files, std::string_view url_path);

// The content type for a file path, from its extension.
std::string_view content_type_for(std::string_view path);

struct AssetResponse {
  int status = 200;
  std::string content_type;
  SharedBytes body;  // never null; shared with the cache, so it is never written to
};

class AssetServer {
 public:
  AssetServer(EmbeddedFiles files, MainLoop& loop) : files_(files), loop_(loop) {}

  // Answers through `respond`, on the main loop, exactly once.
  void serve(std::string_view url_path, std::function<void(AssetResponse)> respond);

  const EmbeddedFiles& files() const { return files_; }

 private:
  EmbeddedFiles files_;
  DecodedFileCache cache_;
  MainLoop& loop_;
};

}  // namespace quillmere::shell
