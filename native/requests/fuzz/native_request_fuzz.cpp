// Feeds arbitrary bytes to the request bridge's submit entry, runs the main loop until the call
// is over, and checks that exactly one well-formed answer came back. The save panel accepts a
// file in a private temporary folder, so every accepted "saveFile" really writes.
#include <glib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include <nlohmann/json.hpp>
#include <quillmere/native_requests.h>
#include <quillmere/requests/platform.hpp>

namespace {

using nlohmann::json;

// A save panel that accepts at once, always with the same path, so every accepted export reaches
// the atomic write.
class AcceptingPanel final : public quillmere::requests::SavePanel {
 public:
  explicit AcceptingPanel(std::filesystem::path target) : target_(std::move(target)) {}
  // Ignores the settings and calls done before returning, with no dialog and no waiting on the
  // main loop.
  void show(const quillmere::requests::SavePanelSettings&, quillmere::requests::SavePanelDone done) override {
    done(target_);
  }

 private:
  std::filesystem::path target_;
};

// Aborting makes the fuzzer record the input as a crash, with the reason and the offending text on
// stderr.
[[noreturn]] void fail(const char* what, const std::string& detail) {
  std::fprintf(stderr, "native request fuzz: %s: %s\n", what, detail.c_str());
  std::abort();
}

// Keeps a copy of each answer and releases the original through the bridge's own free function; a
// null answer is stored as "<null>", which then fails the envelope check.
void record(void* context, char* answer) {
  auto& answers = *static_cast<std::vector<std::string>*>(context);
  answers.emplace_back(answer ? answer : "<null>");
  quillmere_mac_native_request_free(answer);
}

// With exceptions off, unparsable text becomes a discarded value, which is not an object and so
// fails. An absent userCancelled defaults to true and fails too, so every error must carry
// userCancelled false; the panel here never cancels.
void check_answer(const std::string& text) {
  static const std::set<std::string> codes = {"invalid_request", "invalid_operation", "unsupported_operation",
                                              "invalid_export", "export_failed"};
  const auto answer = json::parse(text, nullptr, false);
  if (!answer.is_object() || !answer.contains("ok") || !answer["ok"].is_boolean()) fail("not an envelope", text);
  if (answer["ok"].get<bool>()) {
    if (!answer.contains("value") || !answer["value"].is_object() || !answer["value"].contains("saved") ||
        !answer["value"]["saved"].is_boolean()) {
      fail("success without {saved}", text);
    }
    return;
  }
  const auto& error = answer.contains("error") ? answer["error"] : json();
  if (!error.is_object() || !error.contains("code") || !error["code"].is_string() ||
      !codes.count(error["code"].get<std::string>()) || !error.contains("message") || !error["message"].is_string() ||
      error.value("userCancelled", true) != false) {
    fail("malformed error", text);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Built once per process: g_mkdtemp fills in the XXXXXX, the fake platform is installed before
  // the first call, and the folder is removed at exit.
  static const std::filesystem::path folder = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "quillmere-fuzz-XXXXXX").string();
    std::filesystem::path path = g_mkdtemp(pattern.data());
    quillmere::requests::install_platform({std::make_shared<quillmere::requests::GlibMainQueue>(),
                                           std::make_shared<AcceptingPanel>(path / "export.txt")});
    std::atexit([] { std::filesystem::remove_all(folder); });
    return path;
  }();

  // Copying into a std::string ends the request with a NUL for c_str(); an input byte of zero
  // therefore cuts the request short.
  const std::string request(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> answers;
  quillmere_mac_native_request(request.c_str(), record, &answers);
  // Dispatches pending main-context work without blocking until nothing is left, so the bridge's
  // queued tasks finish before counting.
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
  if (answers.size() != 1) fail("answers per call", std::to_string(answers.size()));
  check_answer(answers[0]);
  return 0;
}
