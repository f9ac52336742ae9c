// The dispatcher and `mac_native_request` against a scripted bridge: the request text, every
// reading of the answer, argument errors and concurrent calls.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/use_future.hpp>
#include <quillmere/app/native_bridge.hpp>

#include "dispatcher.hpp"
#include "request_channel.hpp"

namespace quillmere::testing {
namespace {

using app::BridgeAnswerCallback;
using nlohmann::json;
using shell::CommandReply;

// A bridge whose answers the test gives: it keeps every submitted call until answered.
struct ScriptedBridge {
  // The request is copied into a std::string, so the pointer the channel passed to submit need not
  // outlive the call.
  struct Call {
    std::string request;
    BridgeAnswerCallback callback;
    void* context;
  };
  // These members are static and shared by every test, so the fixture clears them before and after
  // each test.
  static inline std::mutex mutex;
  static inline std::vector<Call> calls;
  // The outer optional says whether submit answers at once. The inner optional is the answer text,
  // and an empty inner value means a null answer pointer.
  static inline std::optional<std::optional<std::string>> immediate_answer;  // answer inside submit
  static inline int freed = 0;

  static void submit(const char* request, BridgeAnswerCallback callback, void* context) {
    Call call{request, callback, context};
    {
      std::lock_guard lock(mutex);
      // The immediate answer is given after the lock is released, because the callback may call
      // free_answer, which takes the same non-recursive mutex.
      if (!immediate_answer) {
        calls.push_back(std::move(call));
        return;
      }
    }
    answer(call, *immediate_answer);
  }
  // `freed` counts answers handed back through the bridge's free entry. The tests expect 1 for a
  // non-null answer and 0 for a null one.
  static void free_answer(char* answer) {
    {
      std::lock_guard lock(mutex);
      ++freed;
    }
    // std::free pairs with the strdup in `answer`.
    std::free(answer);
  }
  static void answer(const Call& call, const std::optional<std::string>& text) {
    // The callback receives a malloc'd copy it now owns; a missing text models a bridge that
    // answers with a null pointer.
    call.callback(call.context, text ? ::strdup(text->c_str()) : nullptr);
  }
  static std::size_t pending() {
    std::lock_guard lock(mutex);
    return calls.size();
  }
  static Call take(std::size_t index) {
    std::lock_guard lock(mutex);
    auto call = calls.at(index);
    // The call is removed while it is copied out, so pending() drops. Index 0 is taken twice to
    // drain two calls.
    calls.erase(calls.begin() + static_cast<std::ptrdiff_t>(index));
    return call;
  }
  static void reset() {
    std::lock_guard lock(mutex);
    calls.clear();
    immediate_answer.reset();
    freed = 0;
  }
  static app::BridgeEntries entries() { return {submit, free_answer}; }
};

// The table's only handler decodes `operation` before `args`. That order is why a call missing
// both reports `operation`.
app::CommandTable scripted_commands() {
  app::CommandTable commands;
  commands.emplace(app::kNativeRequestCommand, [](json args) {
    auto operation = app::take_arg<std::string>(args, "operation", app::kNativeRequestCommand);
    auto request_args = app::take_arg<json>(args, "args", app::kNativeRequestCommand);
    return app::native_request(std::move(operation), std::move(request_args), ScriptedBridge::entries());
  });
  return commands;
}

std::future<CommandReply> invoke(app::Dispatcher& dispatcher, std::string name, json args) {
  // The promise is shared so the callback stays copyable and keeps it alive after invoke returns.
  auto promise = std::make_shared<std::promise<CommandReply>>();
  auto future = promise->get_future();
  dispatcher.invoke({std::move(name), std::move(args), "main"},
                    [promise](CommandReply reply) { promise->set_value(std::move(reply)); });
  return future;
}

CommandReply wait(std::future<CommandReply>& future) {
  // Waits at most ten seconds and records a failure if the reply has not arrived by then.
  EXPECT_EQ(future.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  return future.get();
}

// Polls once a millisecond until at least `count` calls are held. It returns false after ten
// seconds.
bool wait_for_pending(std::size_t count) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (ScriptedBridge::pending() < count) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

json save_args(json args) { return {{"operation", "saveFile"}, {"args", std::move(args)}}; }

class CommandChannel : public ::testing::Test {
 protected:
  // The bridge state is static, so it is reset at both ends; the dispatcher is rebuilt for each
  // test.
  void SetUp() override { ScriptedBridge::reset(); }
  void TearDown() override { ScriptedBridge::reset(); }
  app::Dispatcher dispatcher{scripted_commands()};
};

// --- the request text -------------------------------------------------------------------------------

struct RequestTextCase {
  const char* label;
  json call_args;
  std::string text;
  // The case is printed by its label, so failure output names the case instead of dumping the
  // JSON.
  friend void PrintTo(const RequestTextCase& c, std::ostream* os) { *os << c.label; }
};

class RequestText : public CommandChannel, public ::testing::WithParamInterface<RequestTextCase> {};

// The request text is checked while the call is held. Answering afterwards lets the reply
// complete.
TEST_P(RequestText, IsCompactWithKeysSortedAtEveryLevel) {
  auto reply = invoke(dispatcher, "mac_native_request", GetParam().call_args);
  ASSERT_TRUE(wait_for_pending(1));
  const auto call = ScriptedBridge::take(0);
  EXPECT_EQ(call.request, GetParam().text);
  ScriptedBridge::answer(call, R"({"ok":true,"value":1})");
  EXPECT_TRUE(wait(reply).ok);
}

// Objects are sorted at every level, including objects inside arrays, while array order is kept.
// Non-ASCII text stays raw UTF-8. Control characters, including NUL, stay escaped, and a null
// `args` is passed through unchanged.
INSTANTIATE_TEST_SUITE_P(
    Calls, RequestText,
    ::testing::Values(
        RequestTextCase{"save_file",
                        json::parse(R"({"operation":"saveFile","args":{"filename":"a.json","data":"x"}})"),
                        R"({"args":{"data":"x","filename":"a.json"},"operation":"saveFile"})"},
        RequestTextCase{"nested",
                        json::parse(R"({"operation":"op","args":{"z":{"b":[{"y":1,"x":null}],"a":"中文 ✓"},"a":1.5}})"),
                        R"({"args":{"a":1.5,"z":{"a":"中文 ✓","b":[{"x":null,"y":1}]}},"operation":"op"})"},
        RequestTextCase{"text_with_controls",
                        json::parse(R"({"operation":"saveFile","args":{"data":"a\u0000b\n\"c\""}})"),
                        R"({"args":{"data":"a\u0000b\n\"c\""},"operation":"saveFile"})"},
        RequestTextCase{"args_not_object", json::parse(R"({"args":null,"operation":"saveFile"})"),
                        R"({"args":null,"operation":"saveFile"})"}),
    [](const auto& info) { return std::string(info.param.label); });

// --- reading the answer -------------------------------------------------------------------------------

struct AnswerCase {
  const char* label;
  std::optional<std::string> answer;  // nothing: the bridge answers with a null pointer
  bool ok;
  json payload;               // the resolved value, or the rejection's error record
  std::string message_start;  // for the host's own errors: how the message starts
  friend void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.label; }
};

class AnswerReading : public CommandChannel, public ::testing::WithParamInterface<AnswerCase> {};

// An empty message_start means the payload must match exactly. Otherwise the error is the host's
// own and is checked by shape: three keys, the code, userCancelled false, and the message's
// beginning.
TEST_P(AnswerReading, GivesThePagesResult) {
  auto reply_future = invoke(dispatcher, "mac_native_request", save_args({{"filename", "a.json"}, {"data", "x"}}));
  ASSERT_TRUE(wait_for_pending(1));
  ScriptedBridge::answer(ScriptedBridge::take(0), GetParam().answer);
  const auto reply = wait(reply_future);

  EXPECT_EQ(reply.ok, GetParam().ok);
  if (GetParam().message_start.empty()) {
    EXPECT_EQ(reply.payload, GetParam().payload);
  } else {
    ASSERT_TRUE(reply.payload.is_object()) << reply.payload.dump();
    EXPECT_EQ(reply.payload.size(), 3u);
    EXPECT_EQ(reply.payload["code"], GetParam().payload["code"]);
    EXPECT_EQ(reply.payload["userCancelled"], false);
    EXPECT_EQ(reply.payload["message"].get<std::string>().rfind(GetParam().message_start, 0), 0u)
        << reply.payload["message"];
  }
  EXPECT_EQ(ScriptedBridge::freed, GetParam().answer ? 1 : 0) << "the answer is freed through the bridge";
}

// The bridge's error carried an extra "more" key, yet the page receives only these three fields.
const json kExportFailed = {{"message", "Disk full."}, {"code", "export_failed"}, {"userCancelled", false}};
const std::string kInvalidJson = "The native bridge returned invalid JSON: ";

// ok true resolves with `value`, even beside unknown keys or a well-formed error. A missing or
// null value gives missing_response_value. ok false without an error gives unknown_error. A
// malformed shape gives invalid_response, including an unfit error next to a valid value.
INSTANTIATE_TEST_SUITE_P(
    Answers, AnswerReading,
    ::testing::Values(
        AnswerCase{"value", R"({"ok":true,"value":{"saved":true}})", true, {{"saved", true}}, ""},
        AnswerCase{"value_with_error_and_unknown_keys",
                   R"({"ok":true,"value":{"saved":false},"extra":1,"error":{"message":"m","code":"export_failed","userCancelled":false}})",
                   true, {{"saved", false}}, ""},
        AnswerCase{"error_record_unchanged",
                   R"({"ok":false,"value":{"saved":true},"error":{"message":"Disk full.","code":"export_failed","userCancelled":false,"more":2}})",
                   false, kExportFailed, ""},
        AnswerCase{"cancelled_error_kept",
                   R"({"ok":false,"error":{"message":"m","code":"c","userCancelled":true}})",
                   false, {{"message", "m"}, {"code", "c"}, {"userCancelled", true}}, ""},
        AnswerCase{"ok_without_value", R"({"ok":true})", false, {{"code", "missing_response_value"}}, "The native"},
        AnswerCase{"ok_with_null_value", R"({"ok":true,"value":null})", false, {{"code", "missing_response_value"}}, "The native"},
        AnswerCase{"failure_without_error", R"({"ok":false,"value":1})", false, {{"code", "unknown_error"}}, "The native"},
        AnswerCase{"failure_with_null_error", R"({"ok":false,"error":null})", false, {{"code", "unknown_error"}}, "The native"},
        AnswerCase{"not_json", "saved", false, {{"code", "invalid_response"}}, kInvalidJson},
        AnswerCase{"null_answer", std::nullopt, false, {{"code", "invalid_response"}}, kInvalidJson},
        AnswerCase{"empty_answer", "", false, {{"code", "invalid_response"}}, kInvalidJson},
        AnswerCase{"not_an_object", R"([true])", false, {{"code", "invalid_response"}}, kInvalidJson},
        AnswerCase{"no_ok", R"({"value":{"saved":true}})", false, {{"code", "invalid_response"}}, kInvalidJson},
        AnswerCase{"ok_not_boolean", R"({"ok":"true","value":1})", false, {{"code", "invalid_response"}}, kInvalidJson},
        AnswerCase{"error_without_user_cancelled", R"({"ok":false,"error":{"message":"m","code":"export_failed"}})",
                   false, {{"code", "invalid_response"}}, kInvalidJson},
        AnswerCase{"error_with_text_user_cancelled",
                   R"({"ok":false,"error":{"message":"m","code":"c","userCancelled":"no"}})", false,
                   {{"code", "invalid_response"}}, kInvalidJson},
        AnswerCase{"unfit_error_beside_value", R"({"ok":true,"value":1,"error":{"code":"c"}})", false,
                   {{"code", "invalid_response"}}, kInvalidJson}),
    [](const auto& info) { return std::string(info.param.label); });

// --- argument errors and unknown names --------------------------------------------------------------

// `depth` nested arrays, built by the (iterative) parser: copying such a value would recurse.
json nested(std::size_t depth) { return json::parse(std::string(depth, '[') + std::string(depth, ']')); }

// call_args is a function, so the 100,000-level value is built only when the test runs, not when
// the suite is instantiated.
struct ArgumentCase {
  const char* label;
  std::function<json()> call_args;
  std::string message;
  friend void PrintTo(const ArgumentCase& c, std::ostream* os) { *os << c.label; }
};

class ArgumentErrors : public CommandChannel, public ::testing::WithParamInterface<ArgumentCase> {};

// An immediate answer is armed, so any bridge call would complete and be freed. A `freed` count of
// 0 shows that argument errors stop the call first.
TEST_P(ArgumentErrors, RejectWithTheShellsArgumentErrorBeforeAnyBridgeCall) {
  ScriptedBridge::immediate_answer = std::optional<std::string>(R"({"ok":true,"value":1})");
  auto reply_future = invoke(dispatcher, "mac_native_request", GetParam().call_args());
  const auto reply = wait(reply_future);
  EXPECT_FALSE(reply.ok);
  EXPECT_EQ(reply.payload, GetParam().message);
  EXPECT_EQ(ScriptedBridge::freed, 0) << "the bridge was called";
}

INSTANTIATE_TEST_SUITE_P(
    Calls, ArgumentErrors,
    ::testing::Values(
        ArgumentCase{"args_without_operation", [] { return json{{"args", {{"filename", "a.json"}, {"data", "x"}}}}; },
                     "invalid args `operation` for command `mac_native_request`: "
                     "command mac_native_request missing required key operation"},
        ArgumentCase{"nothing", [] { return json::object(); },
                     "invalid args `operation` for command `mac_native_request`: "
                     "command mac_native_request missing required key operation"},
        ArgumentCase{"operation_not_text", [] { return json{{"operation", 1}, {"args", json::object()}}; },
                     "invalid args `operation` for command `mac_native_request`: "
                     "invalid type: number `1`, expected a string"},
        ArgumentCase{"no_args", [] { return json{{"operation", "saveFile"}}; },
                     "invalid args `args` for command `mac_native_request`: "
                     "command mac_native_request missing required key args"},
        ArgumentCase{"args_too_deep",
                     [] {
                       json call = {{"operation", "saveFile"}};
                       // 100,000 levels is far past the 256-level limit named in the expected
                       // message.
                       call["args"] = nested(100'000);
                       return call;
                     },
                     "invalid args `args` for command `mac_native_request`: nested more than 256 levels deep"}),
    [](const auto& info) { return std::string(info.param.label); });

// Exactly 256 levels is accepted, so only depths above 256 are rejected.
TEST_F(CommandChannel, ArgumentsNestedToTheLimitAreSent) {
  ScriptedBridge::immediate_answer = std::optional<std::string>(R"({"ok":true,"value":1})");
  json call = {{"operation", "op"}};
  call["args"] = nested(256);
  auto reply = invoke(dispatcher, "mac_native_request", std::move(call));
  EXPECT_TRUE(wait(reply).ok);
}

TEST_F(CommandChannel, UnknownNamesAreNotHandled) {
  // The match is exact: a change of case, a trailing space, another command or an empty name is
  // not handled.
  for (const auto* name : {"mac_native_request", "Mac_Native_Request", "mac_native_request ", "open_url", ""}) {
    EXPECT_EQ(dispatcher.handles(name), std::string_view(name) == "mac_native_request") << name;
  }
  auto reply = invoke(dispatcher, "nope", json::object());
  EXPECT_EQ(wait(reply).payload, "Command nope not found");
}

// --- the answer callback and the channel --------------------------------------------------------------

TEST_F(CommandChannel, AnAnswerWithANullContextIsIgnored) {
  char* answer = ::strdup(R"({"ok":true,"value":1})");
  // With a null context the answer must be left alone. `freed` stays 0, and the test frees the
  // answer itself.
  quillmere_host_answer(nullptr, answer);
  EXPECT_EQ(ScriptedBridge::freed, 0);
  std::free(answer);
}

TEST_F(CommandChannel, ATextWithANulByteIsNotSent) {
  boost::asio::io_context io;
  // call_bridge is run directly on an io_context with the three bytes "{", NUL, "}". It must fail
  // with request_contains_nul and never reach the bridge.
  auto outcome = boost::asio::co_spawn(io, app::call_bridge(ScriptedBridge::entries(), std::string("{\0}", 3)),
                                       boost::asio::use_future);
  io.run();
  EXPECT_EQ(std::get<app::BridgeFailure>(outcome.get()), app::BridgeFailure::request_contains_nul);
  EXPECT_EQ(ScriptedBridge::pending(), 0u);
}

TEST_F(CommandChannel, ConcurrentCallsGetTheirOwnAnswersInTheOrderTheBridgeDelivers) {
  auto first = invoke(dispatcher, "mac_native_request", save_args({{"filename", "first.txt"}, {"data", ""}}));
  auto second = invoke(dispatcher, "mac_native_request", save_args({{"filename", "second.txt"}, {"data", ""}}));
  ASSERT_TRUE(wait_for_pending(2));
  const auto call_a = ScriptedBridge::take(0);
  const auto call_b = ScriptedBridge::take(0);
  // The two calls may arrive in either order, so each is identified by the file name in its
  // request text. The other call is chosen by comparing addresses.
  const auto& for_second = call_a.request.find("second.txt") != std::string::npos ? call_a : call_b;
  const auto& for_first = &for_second == &call_a ? call_b : call_a;

  // The second call is answered from another thread and resolves, while the first is still
  // pending. Each answer reaches its own caller regardless of the order in which the calls were
  // made.
  std::thread([&] { ScriptedBridge::answer(for_second, R"({"ok":true,"value":"second"})"); }).join();
  EXPECT_EQ(wait(second).payload, "second");
  EXPECT_EQ(first.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);
  ScriptedBridge::answer(for_first, R"({"ok":true,"value":"first"})");
  EXPECT_EQ(wait(first).payload, "first");
}

std::size_t thread_count() {
  // Counts this process's threads by listing /proc/self/task.
  const std::filesystem::directory_iterator tasks("/proc/self/task");
  return static_cast<std::size_t>(std::distance(begin(tasks), end(tasks)));
}

// The program makes its dispatcher before its window: the workers wait for the first command.
TEST(CommandPool, WorkersStartWithTheFirstCommand) {
  ScriptedBridge::reset();
  const std::size_t before = thread_count();
  // Three workers are set, yet neither building the dispatcher nor an unknown command adds a
  // thread. Three threads appear only once a real command runs.
  app::Dispatcher dispatcher(scripted_commands(), 3);
  EXPECT_EQ(thread_count(), before);
  auto unknown = invoke(dispatcher, "no_such_command", json::object());
  EXPECT_FALSE(wait(unknown).ok);
  EXPECT_EQ(thread_count(), before);
  ScriptedBridge::immediate_answer = std::optional<std::string>(R"({"ok":true,"value":"done"})");
  auto first = invoke(dispatcher, "mac_native_request", save_args(json::object()));
  EXPECT_EQ(wait(first).payload, "done");
  EXPECT_EQ(thread_count(), before + 3);
  ScriptedBridge::reset();
}

TEST(CommandPool, AWaitingCallHoldsNoWorker) {
  ScriptedBridge::reset();
  // With a single worker, a call left waiting on the bridge must not block a second call from
  // completing.
  app::Dispatcher dispatcher(scripted_commands(), 1);
  auto held = invoke(dispatcher, "mac_native_request", save_args(json::object()));
  ASSERT_TRUE(wait_for_pending(1));
  ScriptedBridge::immediate_answer = std::optional<std::string>(R"({"ok":true,"value":"quick"})");
  auto quick = invoke(dispatcher, "mac_native_request", save_args(json::object()));
  EXPECT_EQ(wait(quick).payload, "quick");
  ScriptedBridge::answer(ScriptedBridge::take(0), R"({"ok":true,"value":"held"})");
  EXPECT_EQ(wait(held).payload, "held");
  ScriptedBridge::reset();
}

}  // namespace
}  // namespace quillmere::testing
