// The sign-in command over the real entry pair and bridge, with a scripted sheet: what each
// side refuses, and what reaches the page.
#include <gtest/gtest.h>

#include <future>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/thread_pool.hpp>

#include "bridge_test_support.hpp"
#include "quillmere/mac_social_auth/command_task.hpp"
#include "quillmere/mac_social_auth/sign_in_command.hpp"

namespace quillmere::native_auth::testing {
namespace {

using json = nlohmann::json;
using social_auth::SignInReply;

// One table row. payload holds either the success value or, when ok is false, the bare error code
// string.
struct EndToEndCase {
  const char* name;
  json args;
  std::optional<std::string> sheet_reaches;  // none: the sheet must not open
  bool ok;
  json payload;
};

class CommandWithBridge : public BridgeTest, public ::testing::WithParamInterface<EndToEndCase> {};

// Drains once so a sheet can open. If the row scripts a callback, that exact address is fed to the
// only sheet and the queue is drained again to deliver it. Either way exactly one reply must reach
// the page.
TEST_P(CommandWithBridge, GatesBothSides) {
  const EndToEndCase& c = GetParam();
  std::vector<SignInReply> replies;
  social_auth::mac_social_auth(c.args, social_auth::sign_in_bridge_call(),
                               [&](SignInReply reply) { replies.push_back(std::move(reply)); }, kHosted);
  platform->run_pending();
  if (c.sheet_reaches) {
    ASSERT_EQ(platform->sheets.size(), 1u);
    platform->sheets[0]->reach(*c.sheet_reaches);
    platform->run_pending();
  } else {
    EXPECT_TRUE(platform->sheets.empty());
  }
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(replies[0].ok, c.ok);
  EXPECT_EQ(replies[0].payload, c.payload);
}

// Builds the arguments without any trimming, so rows can pad or capitalise the provider and the
// address.
json google_args(const std::string& provider, const std::string& address) {
  return {{"provider", provider}, {"authorizationUrl", address}};
}

// Rows that reach the sheet pass the callback through verbatim when accepted, including an
// error=access_denied callback, which is still ok. Refused rows show which side stops them: some
// before any sheet opens, others after the sheet answers.
INSTANTIATE_TEST_SUITE_P(
    Table, CommandWithBridge,
    ::testing::Values(
        EndToEndCase{"signed_in", google_args("google", kGoodAuthorization), kCallback + "?code=abc", true, json{{"callbackUrl", kCallback + "?code=abc"}}},
        EndToEndCase{"code_with_empty_error", google_args("google", kGoodAuthorization), kCallback + "?code=abc&error=", true, json{{"callbackUrl", kCallback + "?code=abc&error="}}},
        EndToEndCase{"access_denied", google_args("google", kGoodAuthorization), kCallback + "?error=access_denied", true, json{{"callbackUrl", kCallback + "?error=access_denied"}}},
        // The bridge accepts a code that is a percent-encoded space; the command does not.
        EndToEndCase{"blank_code", google_args("google", kGoodAuthorization), kCallback + "?code=%20", false, "invalid_auth_callback"},
        EndToEndCase{"kelvin_token_key", google_args("google", kGoodAuthorization), kCallback + "?code=a&access_to%E2%84%AAen=x", false, "invalid_auth_callback"},
        // The command trims the provider and the address; the bridge takes them as given.
        EndToEndCase{"padded_provider", google_args(" google ", kGoodAuthorization), std::nullopt, false, "invalid_provider"},
        EndToEndCase{"padded_address", google_args("google", kGoodAuthorization + " "), std::nullopt, false, "invalid_authorization_url"},
        EndToEndCase{"capitalised_provider", google_args("Google", kGoodAuthorization), std::nullopt, false, "invalid_provider"},
        EndToEndCase{"upper_case_nonce", json{{"provider", "apple"}, {"nonce", std::string(64, 'A')}}, std::nullopt, false, "invalid_nonce"}),
    [](const auto& info) { return std::string(info.param.name); });

// A failure in domain other with code 0 reaches the Apple completion, because only apple_done is
// set. It surfaces through the command as apple_authorization_failed.
TEST_F(BridgeTest, AppleOnThisPlatformAnswersThroughTheCommand) {
  std::vector<SignInReply> replies;
  social_auth::mac_social_auth(apple(), social_auth::sign_in_bridge_call(),
                               [&](SignInReply reply) { replies.push_back(std::move(reply)); }, kHosted);
  platform->run_pending();
  platform->sheets.at(0)->fail({SheetError::Domain::other, 0});
  platform->run_pending();
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(replies[0].payload, "apple_authorization_failed");
}

}  // namespace
}  // namespace quillmere::native_auth::testing

namespace quillmere::native_auth::testing {
namespace {

// Two sign-in tasks on a pool of one worker: the first waits for its sheet without holding the
// worker, so the second runs meanwhile and is refused by the bridge.
TEST_F(BridgeTest, WaitingTaskHoldsNoWorker) {
  // One worker, so the second task can run only if the first gives the thread back while it waits.
  boost::asio::thread_pool pool(1);
  std::promise<shell::CommandReply> first, second;
  // The handler ignores the exception pointer and holds the promise by reference. The join at the
  // end keeps every handler finished before the promises go away.
  auto deliver = [](std::promise<shell::CommandReply>& promise) {
    return [&promise](std::exception_ptr, shell::CommandReply reply) { promise.set_value(std::move(reply)); };
  };
  boost::asio::co_spawn(pool, social_auth::run(google(), social_auth::sign_in_bridge_call(), kHosted), deliver(first));
  auto started = std::chrono::steady_clock::now();
  // The start reaches the platform through its queue, so the test thread must keep draining it.
  // The wait is bounded at five seconds so a hang fails the assertion instead.
  while (platform->sheets.empty() && std::chrono::steady_clock::now() - started < std::chrono::seconds(5)) {
    platform->run_pending();
  }
  ASSERT_EQ(platform->sheets.size(), 1u);

  boost::asio::co_spawn(pool, social_auth::run(apple(), social_auth::sign_in_bridge_call(), kHosted), deliver(second));
  // The loop keeps draining the queue because the refusal may also be posted there. If the first
  // task held the worker, this wait would never end.
  auto second_reply = second.get_future();
  while (second_reply.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready) platform->run_pending();
  shell::CommandReply refused = second_reply.get();
  EXPECT_FALSE(refused.ok);
  EXPECT_EQ(refused.payload, "social_sign_in_in_progress");

  // Resolving the first sheet lets the first task finish; get blocks until the worker delivers its
  // reply.
  platform->sheets[0]->reach(kCallback + "?code=abc");
  platform->run_pending();
  shell::CommandReply signed_in = first.get_future().get();
  EXPECT_TRUE(signed_in.ok);
  EXPECT_EQ(signed_in.payload, (json{{"callbackUrl", kCallback + "?code=abc"}}));
  pool.join();
}

}  // namespace
}  // namespace quillmere::native_auth::testing
