// Calls from the page through `nativeShellBridge.invoke`, as the shell routes them.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "test_support.hpp"

using nlohmann::json;
using quillmere::shell::CommandCall;
using quillmere::shell::CommandReply;
using quillmere::shell::ReplyFn;
using quillmere::testing::RunningApp;

namespace {

// An application command handler that answers from its own thread.
class EchoHandler final : public quillmere::shell::CommandHandler {
 public:
  // Matching is exact and case-sensitive, so the refusal case "Echo" never reaches this handler,
  // and the shell answers "not found" for every other name.
  bool handles(std::string_view name) const override { return name == "echo" || name == "twice"; }
  // Counts and records the call on the caller's thread, then answers from a new worker thread, so
  // the reply never comes from inside invoke itself.
  void invoke(CommandCall call, ReplyFn reply) override {
    ++calls;
    last_window = call.window_label;
    // The worker owns the moved call and reply function but borrows this. The destructor's joins
    // keep the handler alive until every worker has answered.
    workers.emplace_back([call = std::move(call), reply = std::move(reply), this] {
      // The payload echoes the name and the whole args object. It also reports whether the
      // worker's id equals the one stored in main, which is false when the reply runs on a worker.
      reply({true, {{"name", call.name}, {"args", call.args}, {"thread_is_main", std::this_thread::get_id() == main}}});
      // A second answer for the same call, a failure, used to check that only the first answer
      // reaches the page.
      if (call.name == "twice") reply({false, "second answer"});
    });
  }
  // Joining is required here because a std::thread destroyed while still joinable terminates the
  // program.
  ~EchoHandler() override {
    for (auto& worker : workers) worker.join();
  }
  // Taken when the handler is built, which in each test happens on the test's own thread.
  std::thread::id main = std::this_thread::get_id();
  // Read by the tests after routing; it stays 0 whenever the shell refuses a call before handing
  // it over.
  std::atomic<int> calls{0};
  std::string last_window;
  std::vector<std::thread> workers;
};

// Answers are read from the scripted window's state, so setting scale and focus here changes what
// the queries return.
TEST(Invoke, WindowQueriesAreAnsweredFromTheWindow) {
  RunningApp running;
  auto& window = running.host->window();
  window.scale = 2.0;
  window.focused = false;
  EXPECT_EQ(running.host->invoke("plugin:window|title")->payload, "Quillmere · 覽帆");
  // With the scale set to 2, the expected size is 2560 by 1680.
  EXPECT_EQ(running.host->invoke("plugin:window|inner_size")->payload, (json{{"width", 2560}, {"height", 1680}}));
  EXPECT_EQ(running.host->invoke("plugin:window|scale_factor")->payload, 2.0);
  EXPECT_EQ(running.host->invoke("plugin:window|is_focused")->payload, false);
  // Asking for 100 by 100 does not give that size: the next reply is 1920 by 1280.
  window.resize(100, 100);
  EXPECT_EQ(running.host->invoke("plugin:window|inner_size")->payload, (json{{"width", 1920}, {"height", 1280}}));
  EXPECT_EQ(running.host->invoke("plugin:app|version")->payload, "1.1.2");
  EXPECT_EQ(running.host->invoke("plugin:app|name")->payload, "Quillmere");
}

struct Refusal {
  const char* command;
  const char* error;
};

class RefusalTest : public ::testing::TestWithParam<Refusal> {};

// The reply exists and is a failure carrying the exact text, and calls staying 0 shows the refusal
// happened before the handler.
TEST_P(RefusalTest, RejectsThePromise) {
  auto handler = std::make_shared<EchoHandler>();
  RunningApp running(handler);
  const auto reply = running.host->invoke(GetParam().command, json::object());
  ASSERT_TRUE(reply);
  EXPECT_FALSE(reply->ok);
  EXPECT_EQ(reply->payload, GetParam().error);
  EXPECT_EQ(handler->calls, 0);
}

// There are two kinds of refusal. Names under plugin: that the permission list lacks get the ACL
// text. Names no module or handler offers get "not found": a module with no command part, a name
// differing from echo only in case, and the empty name, whose text therefore holds two spaces.
INSTANTIATE_TEST_SUITE_P(
    Commands, RefusalTest,
    ::testing::Values(Refusal{"plugin:window|set_title", "Command plugin:window|set_title not allowed by ACL"},
                      Refusal{"plugin:window|close", "Command plugin:window|close not allowed by ACL"},
                      Refusal{"plugin:menu|new", "Command plugin:menu|new not found"},  // allowed, not offered
                      Refusal{"plugin:window", "Command plugin:window not found"},
                      Refusal{"mac_social_auth_", "Command mac_social_auth_ not found"},
                      Refusal{"Echo", "Command Echo not found"}, Refusal{"", "Command  not found"}));

// The handler answers from its worker, yet invoke hands the reply back to the test. The payload's
// thread_is_main being false confirms the worker produced it.
TEST(Invoke, ApplicationCommandsGoToTheHandlerAndAnswerOnTheMainLoop) {
  auto handler = std::make_shared<EchoHandler>();
  RunningApp running(handler);
  const auto reply = running.host->invoke("echo", {{"operation", "x"}, {"args", {1, 2}}});
  ASSERT_TRUE(reply);
  EXPECT_TRUE(reply->ok);
  // The handler receives args exactly as the page sent them, both keys, including the nested args
  // array.
  EXPECT_EQ(reply->payload["args"], (json{{"operation", "x"}, {"args", {1, 2}}}));
  EXPECT_EQ(reply->payload["thread_is_main"], false);
  // The call carries the label of the window it came from, "main" for the host's window.
  EXPECT_EQ(handler->last_window, "main");
}

TEST(Invoke, OnlyTheFirstAnswerReachesThePageOnTheMainLoop) {
  auto handler = std::make_shared<EchoHandler>();
  RunningApp running(handler);
  int answers = 0;
  std::thread::id answered_on;
  // Goes through the application directly, with a page context made of the entry page address, the
  // host's invoke key and its window, so each answer can be counted and its thread recorded.
  running.app->invoke(
      {quillmere::shell::app_url("index.html"), running.host->invoke_key(), running.host->window()},
      {{"key", running.host->invoke_key()}, {"cmd", "twice"}, {"args", json::object()}},
      [&](const CommandReply& reply) {
        ++answers;
        answered_on = std::this_thread::get_id();
        EXPECT_TRUE(reply.ok);
      });
  // The predicate never holds, so the loop runs the whole 200 ms, long enough for the worker to
  // send both answers.
  running.host->run_until([] { return false; }, std::chrono::milliseconds(200));
  EXPECT_EQ(answers, 1);
  EXPECT_EQ(answered_on, std::this_thread::get_id());  // the page hears on the main loop
}

struct Stranger {
  const char* page;
  json message;
  const char* error;
};

class StrangerTest : public ::testing::TestWithParam<Stranger> {};

// Besides the failure text and the untouched handler, the launcher must stay empty, which matters
// for the open_url case.
TEST_P(StrangerTest, IsRefusedBeforeAnythingRuns) {
  auto handler = std::make_shared<EchoHandler>();
  RunningApp running(handler);
  json message = GetParam().message;
  // A "KEY" value is a placeholder for this run's invoke key. The object check comes first because
  // nlohmann's value() throws on a non-object such as json("echo").
  if (message.is_object() && message.value("key", "") == "KEY") message["key"] = running.host->invoke_key();
  const auto reply = running.host->send(GetParam().page, message);
  ASSERT_TRUE(reply);
  EXPECT_FALSE(reply->ok);
  EXPECT_EQ(reply->payload, GetParam().error);
  EXPECT_EQ(handler->calls, 0);
  EXPECT_TRUE(running.launcher->opened.empty());
}

// Both carry the placeholder key and so pass the key check; only the page address can make them
// fail.
const json kEcho = {{"key", "KEY"}, {"cmd", "echo"}, {"args", json::object()}};
const json kOpen = {{"key", "KEY"}, {"cmd", "plugin:opener|open_url"}, {"args", {{"url", "https://example.com/"}}}};

// The cases show this order of checks. A foreign page is refused even with a valid key, including
// a host that merely begins with localhost. On the application's page, a missing or wrong key is
// refused, then a non-object message or a non-string cmd, and last, args that are not an object.
INSTANTIATE_TEST_SUITE_P(
    Pages, StrangerTest,
    ::testing::Values(
        Stranger{"https://example.com/", kEcho, "invoke refused: the page is not the application's own"},
        Stranger{"https://example.com/", kOpen, "invoke refused: the page is not the application's own"},
        Stranger{"quillmere-app://localhost.example.com/", kEcho,
                 "invoke refused: the page is not the application's own"},
        Stranger{"file:///index.html", kEcho, "invoke refused: the page is not the application's own"},
        Stranger{"about:blank", kEcho, "invoke refused: the page is not the application's own"},
        Stranger{"quillmere-app://localhost/index.html", {{"key", "wrong"}, {"cmd", "echo"}},
                 "invoke refused: invalid invoke key"},
        Stranger{"quillmere-app://localhost/index.html", {{"cmd", "echo"}}, "invoke refused: invalid invoke key"},
        Stranger{"quillmere-app://localhost/index.html", json("echo"), "invoke refused: malformed message"},
        Stranger{"quillmere-app://localhost/index.html", {{"key", "KEY"}, {"cmd", 7}},
                 "invoke refused: malformed message"},
        Stranger{"quillmere-app://localhost/index.html", {{"key", "KEY"}, {"cmd", "echo"}, {"args", {1, 2}}},
                 "invalid args for command `echo`: expected an object"}));

struct OpenCase {
  json args;
  bool ok;
  const char* error;
};

class OpenUrlTest : public ::testing::TestWithParam<OpenCase> {};

// A permitted address reaches the launcher once, unchanged. A refusal, whether by scope or by
// argument parsing, leaves the launcher empty.
TEST_P(OpenUrlTest, OpensOnlyHttpsAddresses) {
  RunningApp running;
  const auto reply = running.host->invoke("plugin:opener|open_url", GetParam().args);
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->ok, GetParam().ok);
  if (GetParam().ok) {
    EXPECT_EQ(running.launcher->opened, std::vector<std::string>{GetParam().args["url"].get<std::string>()});
  } else {
    EXPECT_EQ(reply->payload, GetParam().error);
    EXPECT_TRUE(running.launcher->opened.empty());
  }
}

// Only https passes the scope. A missing url or a non-string url fails argument parsing, and the
// error names the field.
INSTANTIATE_TEST_SUITE_P(
    Addresses, OpenUrlTest,
    ::testing::Values(OpenCase{{{"url", "https://example.com/book"}}, true, ""},
                      OpenCase{{{"url", "http://example.com/"}}, false, "Not allowed to open url http://example.com/"},
                      OpenCase{{{"url", "mailto:a@example.com"}}, false, "Not allowed to open url mailto:a@example.com"},
                      OpenCase{{{"url", "tel:+1234"}}, false, "Not allowed to open url tel:+1234"},
                      OpenCase{json::object(), false, "invalid args `url` for command `open_url`: missing field `url`"},
                      OpenCase{{{"url", 5}}, false,
                               "invalid args `url` for command `open_url`: invalid type: expected a string"}));

// Takes the arguments as they come and answers without looking into them.
class AcceptingHandler final : public quillmere::shell::CommandHandler {
 public:
  bool handles(std::string_view name) const override { return name == "accept"; }
  void invoke(CommandCall call, ReplyFn reply) override {
    // Only the outer shape is looked at; the nested arrays are never walked.
    received_array = call.args["args"].is_array();
    reply({true, nullptr});
  }
  // Stays false unless the "accept" call actually reaches this handler.
  bool received_array = false;
};

// A page may post a message nested far deeper than any command accepts. Routing it (to the
// shell's own commands or the application's) must not walk it recursively: the main loop's stack
// would overflow before any argument check could refuse it.
TEST(Invoke, DeeplyNestedMessagesAreRoutedWithoutRecursion) {
  auto handler = std::make_shared<AcceptingHandler>();
  RunningApp running(handler);
  // 200,000 opening brackets followed by as many closing ones.
  constexpr std::size_t kDepth = 200'000;
  // Covers one command for each routing outcome: the application's handler, a granted built-in, a
  // built-in the permission list refuses, and an unknown name. Each must produce a reply rather
  // than exhaust the stack.
  for (const char* command : {"accept", "plugin:window|title", "plugin:window|set_title", "no_such_command"}) {
    // Built by the (iterative) parser, so only the code under test could recurse.
    json message = json::parse(R"({"key":")" + running.host->invoke_key() + R"(","cmd":")" + command +
                               R"(","args":{"args":)" + std::string(kDepth, '[') + std::string(kDepth, ']') + "}}");
    const auto reply = running.host->send(quillmere::shell::app_url("index.html"), std::move(message));
    ASSERT_TRUE(reply) << command;
  }
  // Only "accept" reaches this handler, so this shows the deep message got through routing with
  // its nested args still an array.
  EXPECT_TRUE(handler->received_array);
}

TEST(Invoke, PageScriptsCarryThePagesKeyAndTheClickScript) {
  RunningApp running;
  // Two scripts are injected into the page: first one carrying the invoke key as a quoted string,
  // then the link interception script.
  const auto scripts = running.host->page_scripts();
  ASSERT_EQ(scripts.size(), 2u);
  EXPECT_NE(scripts[0].find("\"" + running.host->invoke_key() + "\""), std::string::npos);
  EXPECT_EQ(scripts[1], quillmere::shell::link_interception_script());
  // The key is 32 characters long.
  EXPECT_EQ(running.host->invoke_key().size(), 32u);
}

}  // namespace
