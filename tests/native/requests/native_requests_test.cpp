// The file-saving bridge through its C entry points.
#include <gtest/gtest.h>

#include <string>

#include "bridge_harness.hpp"

namespace quillmere::testing {
namespace {

using nlohmann::json;

// Drives the saving bridge through quillmere_mac_native_request, which takes a JSON request text,
// a callback and a context pointer, and answers through the callback with an object holding ok
// plus either value or error. Text that is not a JSON object is answered at once on the calling
// thread. A parsed object is posted to the main loop, where its operation and arguments are
// checked. A valid save opens the scripted panel, whose queued choice decides the written path.
// The fixture's helpers run the main loop until an answer or a panel appears, and save_request
// builds the accepted request shape.
json save_request(const std::string& filename, const std::string& data) {
  return {{"operation", "saveFile"}, {"args", {{"filename", filename}, {"data", data}}}};
}

class NativeRequestBridge : public ::testing::Test {
 protected:
  // Submits `request` and runs the main loop until the answer arrives.
  json submit(const std::string& request) {
    // AnswerLog::record appends each answer to log; the pointer to log is the context handed back
    // to it.
    quillmere_mac_native_request(request.c_str(), AnswerLog::record, &log);
    // For a well-formed request the answer comes later from the main loop, so the loop is run here
    // until one is recorded; a timeout marks a failure but does not stop the test.
    EXPECT_TRUE(run_main_loop_until([&] { return log.count() > 0; }));
    return log.first();
  }
  // Submits `request` and runs the main loop until the scripted panel is open.
  void submit_until_panel_opens(const std::string& request) {
    quillmere_mac_native_request(request.c_str(), AnswerLog::record, &log);
    // Stops on an answer as well as on an open panel, so a request refused on the main loop ends
    // the wait at once instead of running until the timeout.
    ASSERT_TRUE(run_main_loop_until([&] { return platform.panel->open_count() > 0 || log.count() > 0; }));
    // Any answer at this point means the bridge refused the request instead of offering the panel,
    // and that answer is printed.
    ASSERT_EQ(log.count(), 0u) << log.answers.at(0);
  }

  // Scripted panel and main-loop queue seen by the bridge; tests queue panel choices on it before
  // submitting.
  ScriptedPlatform platform;
  AnswerLog log;
  // Empty scratch folder that chosen paths point into; entries() lists what a save left behind.
  TempFolder folder;
};

// --- requests refused before the main loop -------------------------------------------------------

struct RefusedRequest {
  const char* label;
  // Lets test output name the case by its label.
  friend void PrintTo(const RefusedRequest& c, std::ostream* os) { *os << c.label; }
  std::string text;
};

class RefusedOnCallersThread : public NativeRequestBridge,
                               public ::testing::WithParamInterface<RefusedRequest> {};

TEST_P(RefusedOnCallersThread, AnswersInvalidRequestBeforeReturningWithoutTheMainLoop) {
  // The main loop is never run here, so the single answer checked below must have been given
  // before this call returned.
  quillmere_mac_native_request(GetParam().text.c_str(), AnswerLog::record, &log);
  ASSERT_EQ(log.count(), 1u);
  // Zero posts shows the refused text never reached the main loop.
  EXPECT_EQ(platform.queue->posted, 0);
  const auto answer = log.first();
  EXPECT_EQ(answer["ok"], false);
  EXPECT_EQ(answer["error"]["code"], "invalid_request");
  EXPECT_EQ(answer["error"]["userCancelled"], false);
  // Only the message's type is fixed; its wording is left free for these cases.
  EXPECT_TRUE(answer["error"]["message"].is_string());
}

// Text that is not a JSON object counts as invalid_request: other JSON kinds, syntax errors, empty
// text, bytes that are not UTF-8 and an escaped lone surrogate.
INSTANTIATE_TEST_SUITE_P(
    Requests, RefusedOnCallersThread,
    ::testing::Values(RefusedRequest{"array", R"([{"operation":"saveFile"}])"},
                      RefusedRequest{"string", R"("saveFile")"}, RefusedRequest{"number", "42"},
                      RefusedRequest{"null", "null"}, RefusedRequest{"empty", ""},
                      RefusedRequest{"not_json", "{operation: saveFile}"},
                      RefusedRequest{"truncated", R"({"operation":"saveFile")"},
                      RefusedRequest{"invalid_utf8", "{\"operation\":\"save\xff\"}"},
                      RefusedRequest{"lone_surrogate", R"({"operation":"\ud800"})"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(NativeRequestBridge, NullRequestIsAnsweredWithInvalidRequest) {
  // A null pointer is treated like unreadable text and answered synchronously with
  // invalid_request.
  quillmere_mac_native_request(nullptr, AnswerLog::record, &log);
  ASSERT_EQ(log.count(), 1u);
  EXPECT_EQ(log.first()["error"]["code"], "invalid_request");
  EXPECT_EQ(platform.queue->posted, 0);
}

// --- requests answered on the main loop without a panel ------------------------------------------

struct RefusedOperation {
  const char* label;
  friend void PrintTo(const RefusedOperation& c, std::ostream* os) { *os << c.label; }
  json request;
  std::string code;
  std::string message;  // empty: any sentence
};

class RefusedWithoutPanel : public NativeRequestBridge, public ::testing::WithParamInterface<RefusedOperation> {};

TEST_P(RefusedWithoutPanel, AnswersOnTheMainLoopAndShowsNoPanel) {
  // The request is serialized with dump(), so each case is a well-formed JSON object that gets
  // past the calling-thread check.
  const auto answer = submit(GetParam().request.dump());
  // Exactly one post: the checks and the refusal happen in that single main-loop turn.
  EXPECT_EQ(platform.queue->posted, 1);
  EXPECT_TRUE(platform.panel->shown().empty());
  EXPECT_EQ(answer["ok"], false);
  EXPECT_EQ(answer["error"]["code"], GetParam().code);
  EXPECT_EQ(answer["error"]["userCancelled"], false);
  // An empty expected message lets the case accept any wording.
  if (!GetParam().message.empty()) {
    EXPECT_EQ(answer["error"]["message"], GetParam().message);
  }
  // size() counts top-level members, here ok and error only.
  EXPECT_EQ(answer.size(), 2u) << "no value beside the error";
}

// Shared by the refusals for absent, mistyped or blank arguments.
const std::string kMissing = "Missing export content or filename.";
// Shared by the refusals for names with a path part and for content over the size limit; these
// come back as export_failed, not invalid_export.
const std::string kInvalidFile = "Invalid export file.";

// The codes group the refusals: a missing or non-string operation gives invalid_operation; a name
// other than saveFile, case included, gives unsupported_operation; missing args, non-string data
// or a missing, non-string or blank filename gives invalid_export; a name with a path part, a dot
// name, a NUL or oversized data gives export_failed.
INSTANTIATE_TEST_SUITE_P(
    Requests, RefusedWithoutPanel,
    ::testing::Values(
        RefusedOperation{"no_operation", json::object(), "invalid_operation", ""},
        RefusedOperation{"operation_not_text", {{"operation", 7}, {"args", json::object()}}, "invalid_operation", ""},
        RefusedOperation{"unknown_operation",
                         {{"operation", "openFile"}, {"args", json::object()}},
                         "unsupported_operation",
                         "The operation \"openFile\" is not supported."},
        RefusedOperation{"operation_other_case", {{"operation", "savefile"}}, "unsupported_operation", ""},
        RefusedOperation{"no_args", {{"operation", "saveFile"}}, "invalid_export", kMissing},
        RefusedOperation{"args_not_object", {{"operation", "saveFile"}, {"args", "a.json"}}, "invalid_export", kMissing},
        RefusedOperation{"no_data", {{"operation", "saveFile"}, {"args", {{"filename", "a.json"}}}}, "invalid_export", kMissing},
        RefusedOperation{"data_not_text",
                         {{"operation", "saveFile"}, {"args", {{"filename", "a.json"}, {"data", 1}}}},
                         "invalid_export",
                         kMissing},
        RefusedOperation{"no_filename", {{"operation", "saveFile"}, {"args", {{"data", "x"}}}}, "invalid_export", kMissing},
        RefusedOperation{"filename_not_text",
                         {{"operation", "saveFile"}, {"args", {{"filename", 3}, {"data", "x"}}}},
                         "invalid_export",
                         kMissing},
        RefusedOperation{"blank_filename", save_request(" \t\n\u3000", "x"), "invalid_export", kMissing},
        RefusedOperation{"folder_part", save_request("exports/notes.md", "x"), "export_failed", kInvalidFile},
        RefusedOperation{"absolute_path", save_request("/etc/passwd", "x"), "export_failed", kInvalidFile},
        RefusedOperation{"trailing_slash", save_request("notes.md/", "x"), "export_failed", kInvalidFile},
        RefusedOperation{"backslash", save_request("exports\\notes.md", "x"), "export_failed", kInvalidFile},
        RefusedOperation{"parent_folder", save_request("..", "x"), "export_failed", kInvalidFile},
        RefusedOperation{"this_folder", save_request(" . ", "x"), "export_failed", kInvalidFile},
        RefusedOperation{"nul_in_name", save_request(std::string("a\0.md", 5), "x"), "export_failed", kInvalidFile},
        RefusedOperation{"one_byte_too_many", save_request("big.txt", std::string(20'971'521, 'x')),
                         "export_failed", kInvalidFile},
        RefusedOperation{"too_many_utf8_bytes", save_request("big.txt", [] {
                           // Each character takes 3 bytes in UTF-8, and 6,990,507 × 3 is one byte
                           // over the limit although the character count is about a third of it,
                           // so the limit counts encoded bytes.
                           std::string text;
                           for (int i = 0; i < 6'990'507; ++i) text += "中";  // 20,971,521 bytes
                           return text;
                         }()),
                         "export_failed", kInvalidFile}),
    [](const auto& info) { return std::string(info.param.label); });

// --- the save panel -------------------------------------------------------------------------------

struct PanelCase {
  const char* label;
  friend void PrintTo(const PanelCase& c, std::ostream* os) { *os << c.label; }
  std::string filename;
  std::string suggested;
  std::string content_type;
  std::vector<std::string> patterns;
};

class PanelSettings : public NativeRequestBridge, public ::testing::WithParamInterface<PanelCase> {};

TEST_P(PanelSettings, OffersTheTrimmedNameAndOneFileType) {
  // The data is irrelevant; the panel opens and is left unanswered while its settings are
  // inspected.
  submit_until_panel_opens(save_request(GetParam().filename, "x").dump());
  const auto shown = platform.panel->shown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].title, "儲存 Quillmere 檔案");
  EXPECT_EQ(shown[0].suggested_name, GetParam().suggested);
  EXPECT_TRUE(shown[0].can_create_folders);
  // The content type and pattern come from the extension of the trimmed name.
  EXPECT_EQ(shown[0].filter.content_type, GetParam().content_type);
  EXPECT_EQ(shown[0].filter.patterns, GetParam().patterns);
  // The filter name's wording is not fixed, only that it is present.
  EXPECT_FALSE(shown[0].filter.name.empty());
}

// Trimming removes Unicode blanks such as U+3000 and U+00A0 as well as ASCII ones. A name without
// an extension, or with only a leading dot, gets text/plain and no pattern. An unknown extension
// keeps its *.ext pattern with an empty content type.
INSTANTIATE_TEST_SUITE_P(
    Names, PanelSettings,
    ::testing::Values(PanelCase{"trimmed", " notes.md\n", "notes.md", "text/markdown", {"*.md"}},
                      PanelCase{"unicode_blanks", "\u3000卡片.csv\u00a0", "卡片.csv", "text/csv", {"*.csv"}},
                      PanelCase{"json", "archive.json", "archive.json", "application/json", {"*.json"}},
                      PanelCase{"no_extension", "notes", "notes", "text/plain", {}},
                      PanelCase{"dot_file", ".notes", ".notes", "text/plain", {}},
                      PanelCase{"unregistered_extension", "deck.qmcards", "deck.qmcards", "", {"*.qmcards"}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(NativeRequestBridge, ContentOfExactlyTheLimitOpensThePanel) {
  // 20,971,520 is 20 × 1024 × 1024, one byte under the refused case, so content of exactly the
  // limit is accepted.
  submit_until_panel_opens(save_request("big.txt", std::string(20'971'520, 'x')).dump());
  EXPECT_EQ(platform.panel->shown().size(), 1u);
}

// --- saving ---------------------------------------------------------------------------------------

TEST_F(NativeRequestBridge, WritesTheContentAsUtf8ToTheChosenFile) {
  // The chosen name differs from the suggested one; the file must land at the chosen path.
  const auto target = folder.path / "chosen name.md";
  // Queued before submitting so the scripted panel answers as soon as it opens.
  platform.panel->queue_choice(target);
  const auto answer = submit(save_request("notes.md", "# 筆記\n✓ done\n").dump());
  // A completed save answers ok with saved true and nothing else.
  EXPECT_EQ(answer, json::parse(R"({"ok":true,"value":{"saved":true}})"));
  EXPECT_EQ(read_file(target), "# 筆記\n✓ done\n");
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"chosen name.md"}) << "no temporary file left";
}

TEST_F(NativeRequestBridge, EmptyContentOpensThePanelAndWritesAnEmptyFile) {
  const auto target = folder.path / "empty.txt";
  platform.panel->queue_choice(target);
  // Zero-length data is not treated as missing; only absent or non-string data is refused.
  EXPECT_EQ(submit(save_request("empty.txt", "").dump())["value"]["saved"], true);
  ASSERT_TRUE(std::filesystem::exists(target));
  EXPECT_EQ(std::filesystem::file_size(target), 0u);
}

TEST_F(NativeRequestBridge, ReplacesAnExistingFileWhole) {
  const auto target = folder.path / "notes.md";
  // Seeds a longer file so that a partial overwrite would leave its tail behind.
  g_file_set_contents(target.c_str(), "an older and much longer text", -1, nullptr);
  platform.panel->queue_choice(target);
  EXPECT_EQ(submit(save_request("notes.md", "new").dump())["value"]["saved"], true);
  EXPECT_EQ(read_file(target), "new");
}

TEST_F(NativeRequestBridge, CancelAnswersNotSaved) {
  // An empty choice makes the panel report a cancel, which answers ok with saved false and writes
  // nothing.
  platform.panel->queue_choice(std::nullopt);
  EXPECT_EQ(submit(save_request("notes.md", "x").dump()), json::parse(R"({"ok":true,"value":{"saved":false}})"));
  EXPECT_TRUE(folder.entries().empty());
}

TEST_F(NativeRequestBridge, AWriteFailureAnswersExportFailedWithTheSystemsDescription) {
  // The parent folder does not exist, so the write fails after the panel closes, and the system's
  // error text ends up in the message.
  platform.panel->queue_choice(folder.path / "missing folder" / "notes.md");
  const auto answer = submit(save_request("notes.md", "x").dump());
  EXPECT_EQ(answer["error"]["code"], "export_failed");
  EXPECT_EQ(answer["error"]["userCancelled"], false);
  EXPECT_NE(answer["error"]["message"].get<std::string>().find("No such file or directory"), std::string::npos)
      << answer.dump();
  // A failed write leaves no partial or temporary file behind.
  EXPECT_TRUE(folder.entries().empty());
}

TEST_F(NativeRequestBridge, ChoosingAFolderLeavesItUntouched) {
  const auto target = folder.path / "keep";
  // Choosing an existing folder must fail rather than replace it.
  std::filesystem::create_directory(target);
  platform.panel->queue_choice(target);
  EXPECT_EQ(submit(save_request("keep", "x").dump())["error"]["code"], "export_failed");
  EXPECT_TRUE(std::filesystem::is_directory(target));
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"keep"});
}

TEST_F(NativeRequestBridge, TwoOpenPanelsEachAnswerTheirOwnCall) {
  AnswerLog first, second;
  // Separate logs for two calls whose panels stay open together, so each answer must reach its own
  // call's callback.
  quillmere_mac_native_request(save_request("first.txt", "one").dump().c_str(), AnswerLog::record, &first);
  quillmere_mac_native_request(save_request("second.txt", "two").dump().c_str(), AnswerLog::record, &second);
  ASSERT_TRUE(run_main_loop_until([&] { return platform.panel->open_count() == 2; }));

  // answer_open takes an index among the panels still open; answering the later call first shows
  // that answers do not follow call order.
  platform.panel->answer_open(1, folder.path / "second.txt");
  ASSERT_TRUE(run_main_loop_until([&] { return second.count() == 1; }));
  EXPECT_EQ(first.count(), 0u);
  // With the second panel answered, the first is the only one left, at index 0.
  platform.panel->answer_open(0, std::nullopt);
  ASSERT_TRUE(run_main_loop_until([&] { return first.count() == 1; }));

  EXPECT_EQ(first.first()["value"]["saved"], false);
  EXPECT_EQ(second.first()["value"]["saved"], true);
  EXPECT_EQ(read_file(folder.path / "second.txt"), "two");
  // Each callback ran exactly once, with no duplicate or crossed answer.
  EXPECT_EQ(first.count() + second.count(), 2u);
}

// Freeing null must return without effect.
TEST(NativeRequestFree, AcceptsNull) { quillmere_mac_native_request_free(nullptr); }

}  // namespace
}  // namespace quillmere::testing
