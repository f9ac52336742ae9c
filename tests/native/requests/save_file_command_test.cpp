// `mac_native_request` from the dispatcher through the real file-saving bridge, its main loop run
// by the test thread and its save panel scripted.
#include <gtest/gtest.h>

#include <future>

#include "bridge_harness.hpp"
#include "dispatcher.hpp"

namespace quillmere::testing {
namespace {

using nlohmann::json;
using shell::CommandReply;

// Tests the save command as the dispatcher runs it: a mac_native_request invocation from the main
// window goes to the bridge, and the dispatcher's reply callback fills a promise. save returns the
// matching future. run_until_answered runs the main loop, polling that future without blocking,
// until the reply is ready. Panel choices must be queued before the loop runs, because the panel
// answers from that queue when it opens.
class SaveFileCommand : public ::testing::Test {
 protected:
  std::future<CommandReply> save(const std::string& filename, const std::string& data) {
    // std::promise is move-only; sharing it lets the reply lambda be copied while it still fulfils
    // the one promise.
    auto promise = std::make_shared<std::promise<CommandReply>>();
    auto future = promise->get_future();
    dispatcher.invoke({"mac_native_request",
                       {{"operation", "saveFile"}, {"args", {{"filename", filename}, {"data", data}}}},
                       "main"},
                      [promise](CommandReply reply) { promise->set_value(std::move(reply)); });
    return future;
  }
  static CommandReply run_until_answered(std::future<CommandReply>& reply) {
    EXPECT_TRUE(run_main_loop_until(
        [&] { return reply.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    return reply.get();
  }

  ScriptedPlatform platform;
  TempFolder folder;
  app::Dispatcher dispatcher{app::application_commands()};
};

TEST_F(SaveFileCommand, ResolvesWithSavedAndWritesTheFile) {
  platform.panel->queue_choice(folder.path / "cards.csv");
  auto reply = save(" cards.csv ", "front,back\n");
  const auto answer = run_until_answered(reply);
  EXPECT_TRUE(answer.ok);
  // The payload is the bridge's value object alone; success is reported through CommandReply::ok
  // instead.
  EXPECT_EQ(answer.payload, json({{"saved", true}}));
  EXPECT_EQ(read_file(folder.path / "cards.csv"), "front,back\n");
  EXPECT_EQ(platform.panel->shown().at(0).suggested_name, "cards.csv");
}

TEST_F(SaveFileCommand, RejectsAFolderPartWithTheBridgesErrorRecord) {
  auto reply = save("exports/notes.md", "x");
  const auto answer = run_until_answered(reply);
  EXPECT_FALSE(answer.ok);
  // A refusal's payload is the bridge's error record, passed through unchanged.
  EXPECT_EQ(answer.payload,
            json({{"message", "Invalid export file."}, {"code", "export_failed"}, {"userCancelled", false}}));
  EXPECT_TRUE(platform.panel->shown().empty());
}

TEST_F(SaveFileCommand, ConcurrentSavesEachGetTheirOwnAnswer) {
  auto first = save("first.txt", "one");
  auto second = save("second.txt", "two");
  ASSERT_TRUE(run_main_loop_until([&] { return platform.panel->open_count() == 2; }));
  // Through the dispatcher the two panels can open in either order, so the index of the second.txt
  // panel is worked out from the first name shown.
  const bool first_opened_first = platform.panel->shown().at(0).suggested_name == "first.txt";

  platform.panel->answer_open(first_opened_first ? 1 : 0, folder.path / "second.txt");
  EXPECT_EQ(run_until_answered(second).payload, json({{"saved", true}}));
  // After one panel is answered, the other is the only one still open, at index 0.
  platform.panel->answer_open(0, std::nullopt);
  EXPECT_EQ(run_until_answered(first).payload, json({{"saved", false}}));
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"second.txt"});
  EXPECT_EQ(read_file(folder.path / "second.txt"), "two");
}

}  // namespace
}  // namespace quillmere::testing
