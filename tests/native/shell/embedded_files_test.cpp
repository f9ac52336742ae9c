// The embedded front end as the application's scheme serves it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <utility>
#include <vector>
#include <iterator>
#include <thread>

#include "test_support.hpp"

namespace fs = std::filesystem;
using quillmere::testing::front_end;
using quillmere::testing::RunningApp;

namespace {

// Tests how the embedded front end is served. Each built file must come back byte-identical,
// lookups match stored paths exactly, and any other path falls back to the entry page. Files are
// stored either as they are or Brotli-compressed. Compressed ones are decoded on worker threads
// and kept in a DecodedFileCache bounded by a byte budget, which drops the least recently used
// entries first. Answers reach the caller later on the main loop, and stopping the app still
// completes requests already queued.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The build output folder the table is compared against, fixed when the tests are compiled.
const fs::path kDist = QUILLMERE_DIST_DIR;

TEST(EmbeddedFiles, EveryBuiltFileIsServedByteForByte) {
  RunningApp running;
  std::size_t files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(kDist)) {
    if (!entry.is_regular_file()) continue;
    ++files;
    // Table keys use forward slashes after a leading slash, so the relative path is converted to
    // that form.
    const std::string path = "/" + entry.path().lexically_relative(kDist).generic_string();
    const auto response = running.host->request(path);
    ASSERT_TRUE(response) << path;
    EXPECT_EQ(response->status, 200) << path;
    // Compressed entries are compared after decoding, so this checks the decoder as well as the
    // stored copies.
    EXPECT_TRUE(*response->body == read_file(entry.path())) << path << " differs from the build output";
  }
  // Equal counts, with every built file found above, mean the table holds nothing beyond the build
  // output.
  EXPECT_EQ(front_end().size(), files);
}

TEST(EmbeddedFiles, OnlySmallFilesThatBrotliHalvesAreCompressed) {
  std::size_t as_they_are = 0;
  front_end().for_each([&](const quillmere::shell::EmbeddedFile& file) {
    if (file.brotli) {
      // A file is compressed only if Brotli at least halves it, e.g. 10,000 bytes must shrink to
      // 5,000 or fewer.
      EXPECT_LE(static_cast<double>(file.compressed_size), 0.5 * static_cast<double>(file.size)) << file.path;
      // 64 << 10 is 65,536 bytes, the largest size allowed for a compressed file.
      EXPECT_LE(file.size, 64u << 10) << file.path << " would be decoded on the main loop";
    } else {
      ++as_they_are;
      // A file stored as it is reports equal sizes.
      EXPECT_EQ(file.compressed_size, file.size) << file.path;
    }
  });
  // At least one file must be stored uncompressed.
  EXPECT_GT(as_they_are, 0u);
  front_end().for_each([&](const quillmere::shell::EmbeddedFile& file) {
    if (file.path.ends_with(".pdf")) EXPECT_FALSE(file.brotli) << file.path;  // PDF streams are compressed already
  });
}

TEST(EmbeddedFiles, ARepeatedRequestIsAnsweredWithoutDecodingOrCopyingAgain) {
  RunningApp running;
  // The sample PDF is stored as it is (answered with the executable's own bytes), index.html is
  // decoded once and then answered from the cache.
  for (const char* path : {"/samples/openstax-psychology-ch1.pdf", "/index.html"}) {
    const auto first = running.host->request(path);
    const auto again = running.host->request(path);
    ASSERT_TRUE(first && again) << path;
    // The same data pointer on both answers means the second request reused the first buffer.
    EXPECT_EQ(first->body->data(), again->body->data()) << path;
  }
  const auto* pdf = front_end().find("/samples/openstax-psychology-ch1.pdf");
  ASSERT_TRUE(pdf && !pdf->brotli);
  // The uncompressed file is answered straight from the table's own bytes.
  EXPECT_EQ(running.host->request(pdf->path)->body->data(), front_end().bytes(*pdf)->data());
  EXPECT_EQ(running.host->request(pdf->path)->content_type, "application/pdf");
}

struct CacheCase {
  std::vector<std::pair<int, std::size_t>> steps;  // (file, its size): looked up, kept when missing
  const char* kept;                                // the files kept at the end
};

class DecodedFileCacheTest : public ::testing::TestWithParam<CacheCase> {};

// Traces with a budget of 100: 40+40 fits, and adding 40 makes 120, so the oldest goes (bc).
// 40+30+30 fills the budget, the hit on a makes it the most recent, and adding d's 40 drops b and
// then c to reach 70 (ad). 51 is over half of 100 and is refused, while 50 and 0 are kept (ac).
TEST_P(DecodedFileCacheTest, KeepsTheMostRecentlyUsedWithinItsBudget) {
  // Default-constructed files serve only as four distinct addresses; the cache is keyed by the
  // file pointer.
  const quillmere::shell::EmbeddedFile files[4]{};
  quillmere::shell::DecodedFileCache cache(100);
  for (const auto& [file, size] : GetParam().steps)
    if (!cache.find(&files[file])) {
      static const std::string filler(100, 'x');
      // Every entry views the same 100-byte filler, so the view's length alone sets how many bytes
      // the entry counts.
      cache.keep(&files[file], std::make_shared<const std::string_view>(filler.data(), size));
    }
  std::string kept;
  std::size_t bytes = 0;
  for (int i = 0; i < 4; ++i)
    if (auto found = cache.find(&files[i])) {
      kept += static_cast<char>('a' + i);
      bytes += found->size();
    }
  EXPECT_EQ(kept, GetParam().kept);
  // The cache's byte count must equal the sizes of the entries still found.
  EXPECT_EQ(cache.kept_bytes(), bytes);
}

// A budget of 100 bytes.
INSTANTIATE_TEST_SUITE_P(
    Steps, DecodedFileCacheTest,
    ::testing::Values(CacheCase{{{0, 40}, {1, 40}, {2, 40}}, "bc"},                   // the oldest makes room
                      CacheCase{{{0, 40}, {1, 30}, {2, 30}, {0, 40}, {3, 40}}, "ad"},  // a hit makes a file recent
                      CacheCase{{{0, 50}, {1, 51}, {2, 0}}, "ac"}));  // over half the budget: never kept

TEST(EmbeddedFiles, LookupFindsOnlyStoredPaths) {
  const auto files = front_end();
  std::size_t visited = 0;
  files.for_each([&](const quillmere::shell::EmbeddedFile& file) {
    ++visited;
    // find returns the stored entry itself, not a copy.
    EXPECT_EQ(files.find(file.path), &file);
  });
  EXPECT_EQ(visited, files.size());
  // Lookup is exact: no case folding, no trailing slash, no added or dropped extension, no prefix
  // match and no leading slash added.
  for (const char* absent : {"", "/", "index.html", "/index.htm", "/index.html/", "/INDEX.HTML", "/assets/", "/pdfjs"})
    EXPECT_EQ(files.find(absent), nullptr) << absent;
}

struct Fallback {
  const char* request;
  const char* served;  // the table path whose bytes answer it
};

class FallbackTest : public ::testing::TestWithParam<Fallback> {};

TEST_P(FallbackTest, AnswersWithTheExpectedFile) {
  RunningApp running;
  const auto response = running.host->request(GetParam().request);
  ASSERT_TRUE(response);
  EXPECT_EQ(response->status, 200);
  // The served body must equal the decoded bytes of the named table file.
  EXPECT_EQ(*response->body, *front_end().get(GetParam().served)) << GetParam().request;
}

// A percent escape is decoded only when the result is still a plain name, as %2E becomes a dot.
// Dot segments, encoded or literal slashes and backslashes, NUL, doubled slashes, malformed
// escapes, a missing leading slash and unknown paths all get the entry page. A path without
// extension also tries path + .html.
INSTANTIATE_TEST_SUITE_P(
    Paths, FallbackTest,
    ::testing::Values(Fallback{"", "/index.html"}, Fallback{"/", "/index.html"},
                      Fallback{"/index", "/index.html"},                       // path + ".html"
                      Fallback{"/assets/index.js.map", "/index.html"},         // not in the table
                      Fallback{"/library/book/42", "/index.html"},             // a client-side route
                      Fallback{"/pdfjs/wasm/openjpeg%2Ewasm", "/pdfjs/wasm/openjpeg.wasm"},  // plain escape
                      // Not plain paths: the entry page, never another file.
                      Fallback{"/../index.html", "/index.html"},
                      Fallback{"/pdfjs/../pdfjs/wasm/openjpeg.wasm", "/index.html"},
                      Fallback{"/pdfjs/./wasm/openjpeg.wasm", "/index.html"},
                      Fallback{"/%2e%2e/%2e%2e/etc/passwd", "/index.html"},
                      Fallback{"/pdfjs%2Fwasm%2Fopenjpeg.wasm", "/index.html"},
                      Fallback{"/pdfjs%2fwasm/openjpeg.wasm", "/index.html"},
                      Fallback{"/pdfjs%5Cwasm/openjpeg.wasm", "/index.html"},
                      Fallback{"/pdfjs\\wasm/openjpeg.wasm", "/index.html"},
                      Fallback{"/pdfjs/wasm/openjpeg.wasm%00", "/index.html"},
                      Fallback{"/pdfjs/wasm/openjpeg.wasm%00.html", "/index.html"},
                      Fallback{"/pdfjs//wasm/openjpeg.wasm", "/index.html"},
                      Fallback{"/pdfjs/wasm/openjpeg.wasm%", "/index.html"},
                      Fallback{"/pdfjs/wasm/openjpeg.wasm%zz", "/index.html"},
                      Fallback{"pdfjs/wasm/openjpeg.wasm", "/index.html"},
                      Fallback{"/etc/passwd", "/index.html"}));

TEST(EmbeddedFiles, NulInsideThePathGetsTheEntryPage) {
  RunningApp running;
  // The length 31 keeps the NUL inside the view: 25 path bytes, the NUL and .html.
  const auto response = running.host->request(std::string_view("/pdfjs/wasm/openjpeg.wasm\0.html", 31));
  ASSERT_TRUE(response);
  EXPECT_EQ(*response->body, *front_end().get("/index.html"));
}

struct TypeCase {
  const char* path;
  const char* type;
};

class ContentTypeTest : public ::testing::TestWithParam<TypeCase> {};

TEST_P(ContentTypeTest, FollowsTheExtension) {
  // The type follows the last extension of the last path part, in any letter case (.JPG).
  // Octet-stream covers a missing or unknown extension, and a dot in a folder name does not count.
  EXPECT_EQ(quillmere::shell::content_type_for(GetParam().path), GetParam().type);
}

INSTANTIATE_TEST_SUITE_P(
    Extensions, ContentTypeTest,
    ::testing::Values(TypeCase{"/index.html", "text/html"}, TypeCase{"/assets/index-1.js", "text/javascript"},
                      TypeCase{"/assets/chunk.mjs", "text/javascript"}, TypeCase{"/assets/app.css", "text/css"},
                      TypeCase{"/pdfjs/wasm/openjpeg.wasm", "application/wasm"},
                      TypeCase{"/assets/KaTeX_Main.woff2", "font/woff2"}, TypeCase{"/assets/KaTeX_Main.woff", "font/woff"},
                      TypeCase{"/assets/KaTeX_Main.ttf", "font/ttf"},
                      TypeCase{"/pdfjs/standard_fonts/FoxitSans.pfb", "application/x-font-type1"},
                      TypeCase{"/assets/icon.svg", "image/svg+xml"}, TypeCase{"/previews/sample.png", "image/png"},
                      TypeCase{"/previews/sample.JPG", "image/jpeg"}, TypeCase{"/samples/book.pdf", "application/pdf"},
                      TypeCase{"/pdfjs/cmaps/UniGB-UCS2-H.bcmap", "application/octet-stream"},
                      TypeCase{"/pdfjs/wasm/LICENSE_QCMS", "application/octet-stream"},
                      TypeCase{"/a.b/README", "application/octet-stream"}));

TEST(EmbeddedFiles, ServedFilesCarryTheirContentType) {
  RunningApp running;
  const auto wasm = running.host->request("/pdfjs/wasm/openjpeg.wasm");
  ASSERT_TRUE(wasm);
  EXPECT_EQ(wasm->content_type, "application/wasm");
  const auto entry = running.host->request("/");
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->content_type, "text/html");
  front_end().for_each([&](const quillmere::shell::EmbeddedFile& file) {
    // Every embedded script must be served as text/javascript.
    if (!file.path.ends_with(".js")) return;
    const auto script = running.host->request(file.path);
    ASSERT_TRUE(script);
    EXPECT_EQ(script->content_type, "text/javascript") << file.path;
  });
}

TEST(EmbeddedFiles, TheAnswerArrivesLaterOnTheMainLoop) {
  RunningApp running;
  const auto main_thread = std::this_thread::get_id();
  bool answered = false;
  std::thread::id answered_on;
  running.app->serve("/index.html", [&](quillmere::shell::AssetResponse) {
    answered = true;
    answered_on = std::this_thread::get_id();
  });
  EXPECT_FALSE(answered);  // decompression runs on the workers
  // The host runs the main loop until the callback has fired.
  ASSERT_TRUE(running.host->run_until([&] { return answered; }));
  // The callback runs on the thread that started the app, where the main loop runs.
  EXPECT_EQ(answered_on, main_thread);
}

TEST(EmbeddedFiles, StoppingFinishesTheRequestsInFlight) {
  RunningApp running;
  std::size_t asked = 0, served = 0;
  // Every file is requested before any loop turn, so none has been answered yet when stop is
  // called.
  front_end().for_each([&](const quillmere::shell::EmbeddedFile& file) {
    ++asked;
    running.app->serve(file.path, [&](quillmere::shell::AssetResponse response) {
      if (response.status == 200) ++served;
    });
  });
  running.app->stop();  // most files are still queued for decompression here
  // stop must not drop queued work: each request still completes with status 200.
  EXPECT_TRUE(running.host->run_until([&] { return served == asked; }));
}

}  // namespace
