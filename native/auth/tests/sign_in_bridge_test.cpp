/*
 * Tests the social sign-in C entry quillmere_mac_social_auth against the fake platform of
 * BridgeTest, which queues main-loop work, records opened sheets, lists windows and runs timers.
 * Each test feeds a request, drives the fake with run_pending() or advance(), and reads the JSON
 * envelopes that Answers collects from the callback. Table-driven suites cover request refusals,
 * the mapping of Google and Apple sheet completions to error codes, and the choice of presentation
 * window. Other tests check threading, the timeout, one sign-in at a time, and that every call is
 * answered exactly once.
 */
#include <gtest/gtest.h>

#include <map>
#include <thread>

#include "../answers.hpp"
#include "bridge_test_support.hpp"

namespace quillmere::native_auth::testing {
namespace {

using json = nlohmann::json;
using namespace std::chrono_literals;

// One malformed or unsupported request, with the error code and message the bridge must answer it
// with.
struct RefusalCase {
  const char* name;
  std::string request;  // the raw request text
  const char* code;
  const char* message;
};

class Refusals : public BridgeTest, public ::testing::WithParamInterface<RefusalCase> {};

// A refused request gets exactly one failure envelope, opens no sheet and leaves no timer running.
TEST_P(Refusals, AnswerOnceWithTheFixedCodeAndMessage) {
  const RefusalCase& c = GetParam();
  Answers answers;
  quillmere_mac_social_auth(c.request.c_str(), &Answers::callback, &answers);
  platform->run_pending();
  ASSERT_EQ(answers.received.size(), 1u);
  EXPECT_EQ(answers.received[0], (json{{"ok", false}, {"error", {{"code", c.code}, {"message", c.message}}}}));
  EXPECT_TRUE(platform->sheets.empty());
  EXPECT_EQ(platform->pending_timers(), 0u);
}

// Compact JSON text, so that table rows can be written as json literals and passed as raw request
// text.
std::string text(const json& value) { return value.dump(); }

INSTANTIATE_TEST_SUITE_P(
    Table, Refusals,
    ::testing::Values(
        RefusalCase{"not_json", "{provider", "invalid_request", "The native sign-in request was invalid."},
        RefusalCase{"array", "[\"google\"]", "invalid_request", "The native sign-in request was invalid."},
        RefusalCase{"text", "\"google\"", "invalid_request", "The native sign-in request was invalid."},
        RefusalCase{"empty", "", "invalid_request", "The native sign-in request was invalid."},
        RefusalCase{"provider_missing", "{}", "invalid_provider", "A sign-in provider is required."},
        RefusalCase{"provider_not_text", "{\"provider\":true}", "invalid_provider", "A sign-in provider is required."},
        RefusalCase{"provider_trailing_space", text({{"provider", "google "}, {"authorizationUrl", kGoodAuthorization}}), "invalid_provider", "The sign-in provider is not supported."},
        RefusalCase{"provider_capitalised", text({{"provider", "Apple"}, {"nonce", kNonce}}), "invalid_provider", "The sign-in provider is not supported."},
        RefusalCase{"nonce_upper_case", text({{"provider", "apple"}, {"nonce", std::string(64, 'C')}}), "invalid_nonce", "A SHA-256 Apple sign-in nonce is required."},
        RefusalCase{"nonce_63", text({{"provider", "apple"}, {"nonce", std::string(63, 'c')}}), "invalid_nonce", "A SHA-256 Apple sign-in nonce is required."},
        RefusalCase{"nonce_65", text({{"provider", "apple"}, {"nonce", std::string(65, 'c')}}), "invalid_nonce", "A SHA-256 Apple sign-in nonce is required."},
        RefusalCase{"nonce_padded", text({{"provider", "apple"}, {"nonce", kNonce + " "}}), "invalid_nonce", "A SHA-256 Apple sign-in nonce is required."},
        RefusalCase{"nonce_missing", text({{"provider", "apple"}}), "invalid_nonce", "A SHA-256 Apple sign-in nonce is required."},
        RefusalCase{"address_missing", text({{"provider", "google"}}), "invalid_authorization_url", "The Google authorization URL is invalid."},
        RefusalCase{"address_not_text", text({{"provider", "google"}, {"authorizationUrl", 1}}), "invalid_authorization_url", "The Google authorization URL is invalid."},
        RefusalCase{"address_padded", text({{"provider", "google"}, {"authorizationUrl", " " + kGoodAuthorization}}), "invalid_authorization_url", "The Google authorization URL is invalid."},
        RefusalCase{"address_port_443", text({{"provider", "google"}, {"authorizationUrl", "https://auth.quillmere.app:443" + kGoodAuthorization.substr(26)}}), "invalid_authorization_url", "The Google authorization URL is invalid."},
        RefusalCase{"address_plain", text({{"provider", "google"}, {"authorizationUrl", kGoodAuthorization.substr(0, kGoodAuthorization.size() - 4) + "plain"}}), "invalid_authorization_url", "The Google authorization URL is invalid."}),
    [](const auto& info) { return std::string(info.param.name); });

// A null or non-object request is answered on the caller's thread before the entry returns, so
// nothing is left queued for the main loop.
TEST_F(BridgeTest, UnreadableRequestsAreAnsweredBeforeTheEntryReturns) {
  Answers null_request, array_request;
  quillmere_mac_social_auth(nullptr, &Answers::callback, &null_request);
  quillmere_mac_social_auth("[1]", &Answers::callback, &array_request);
  EXPECT_EQ(null_request.code(), "invalid_request");
  EXPECT_EQ(array_request.code(), "invalid_request");
  EXPECT_EQ(platform->run_pending(), 0);
}

// Unlike start(), submit() leaves the queued work pending; the request is parsed on the calling
// thread, but neither the sheet nor any answer appears until the main loop runs.
TEST_F(BridgeTest, ReadsOnTheCallersThreadAndWorksOnTheMainLoop) {
  Answers answers;
  std::thread caller([&] { submit(google(), answers); });
  caller.join();
  EXPECT_TRUE(answers.received.empty());
  EXPECT_TRUE(platform->sheets.empty());
  platform->run_pending();
  ASSERT_EQ(platform->sheets.size(), 1u);
}

// A stray 0xFF byte in an unrelated field does not make the request invalid: the text is still
// read and the sheet opens with no answer yet.
TEST_F(BridgeTest, IllFormedUtf8IsReplacedNotRefused) {
  Answers answers;
  std::string request = "{\"provider\":\"google\",\"authorizationUrl\":\"" + kGoodAuthorization +
                        "\",\"note\":\"\xff\"}";
  quillmere_mac_social_auth(request.c_str(), &Answers::callback, &answers);
  platform->run_pending();
  EXPECT_TRUE(answers.received.empty());
  EXPECT_EQ(platform->sheets.size(), 1u);
}

// The sheet gets the checked address and the callback scheme, and is anchored to the first listed
// window; the single pending timer is the sign-in timeout.
TEST_F(BridgeTest, GoogleOpensTheCheckedAddressOverTheKeyWindowAndAnswersTheCallback) {
  Answers answers;
  start(google(), answers);
  ASSERT_EQ(platform->sheets.size(), 1u);
  auto sheet = platform->sheets[0];
  EXPECT_EQ(sheet->address, kGoodAuthorization);
  EXPECT_EQ(sheet->callback_scheme, "app.quillmere.reader");
  EXPECT_EQ(sheet->anchor, platform->window_list[0].handle);
  EXPECT_EQ(platform->pending_timers(), 1u);

  sheet->reach(kCallback + "?code=abc&state=1");
  EXPECT_TRUE(answers.received.empty());  // the completion moves to the main loop first
  platform->run_pending();
  ASSERT_EQ(answers.received.size(), 1u);
  EXPECT_EQ(answers.received[0], (json{{"ok", true}, {"value", {{"callbackUrl", kCallback + "?code=abc&state=1"}}}}));
  // Success releases the sheet without cancelling it and clears the timeout timer.
  EXPECT_TRUE(sheet->released);
  EXPECT_EQ(sheet->cancel_calls, 0);
  EXPECT_EQ(platform->pending_timers(), 0u);

  // A second callback from the same sheet is ignored, because each call answers only once.
  sheet->reach(kCallback + "?code=again");
  platform->run_pending();
  EXPECT_EQ(answers.received.size(), 1u);
}

// The fixed message of each code a finished sheet can end with.
const std::map<std::string, std::string> kFixedMessages = {
    {"invalid_auth_callback", "Google sign-in returned an invalid callback."},
    {"web_authentication_failed", "Google sign-in could not be completed."},
    {"social_sign_in_cancelled", "social_sign_in_cancelled"},
    {"apple_token_missing", "Apple sign-in returned no identity token."},
    {"apple_authorization_failed", "Apple sign-in could not be completed."},
};

// at() throws for a code missing from kFixedMessages, so a table row with an unknown code fails
// the test instead of comparing against an empty message.
json failure(const std::string& code) {
  return {{"ok", false}, {"error", {{"code", code}, {"message", kFixedMessages.at(code)}}}};
}

struct CompletionCase {
  const char* name;
  std::optional<std::string> callback;
  std::optional<SheetError> error;
  const char* code;  // empty: success
};

class GoogleCompletions : public BridgeTest, public ::testing::WithParamInterface<CompletionCase> {};

// Each Google completion, whether a callback address, an error or neither, ends in one envelope:
// on success the callback address is passed back unchanged as callbackUrl.
TEST_P(GoogleCompletions, MapToOneAnswer) {
  const CompletionCase& c = GetParam();
  Answers answers;
  start(google(), answers);
  ASSERT_EQ(platform->sheets.size(), 1u);
  platform->sheets[0]->google_done({c.callback, c.error});
  platform->run_pending();
  ASSERT_EQ(answers.received.size(), 1u);
  if (std::string(c.code).empty()) {
    EXPECT_EQ(answers.received[0]["value"]["callbackUrl"], *c.callback);
  } else {
    EXPECT_EQ(answers.received[0], failure(c.code));
  }
}

using Domain = SheetError::Domain;

// The bridge does not judge the query's meaning: an empty error or a lone error=access_denied
// still succeeds. A repeated code, code beside error, a token parameter (even as Access_Token), a
// trailing '#', another host or no address gives invalid_auth_callback. Error 1 counts as
// cancellation only in the web_authentication domain; the same number from another domain is a
// plain failure.
INSTANTIATE_TEST_SUITE_P(
    Table, GoogleCompletions,
    ::testing::Values(
        CompletionCase{"code", kCallback + "?code=abc", std::nullopt, ""},
        CompletionCase{"code_with_empty_error", kCallback + "?code=abc&error=", std::nullopt, ""},
        CompletionCase{"access_denied_alone", kCallback + "?error=access_denied", std::nullopt, ""},
        CompletionCase{"encoded_space_code", kCallback + "?code=%20", std::nullopt, ""},
        CompletionCase{"code_twice", kCallback + "?code=a&code=b", std::nullopt, "invalid_auth_callback"},
        CompletionCase{"code_and_error", kCallback + "?code=a&error=b", std::nullopt, "invalid_auth_callback"},
        CompletionCase{"token", kCallback + "?code=a&Access_Token=t", std::nullopt, "invalid_auth_callback"},
        CompletionCase{"trailing_hash", kCallback + "?code=a#", std::nullopt, "invalid_auth_callback"},
        CompletionCase{"other_host", "app.quillmere.reader://evil/callback?code=a", std::nullopt, "invalid_auth_callback"},
        CompletionCase{"no_address", std::nullopt, std::nullopt, "invalid_auth_callback"},
        CompletionCase{"reader_cancelled", std::nullopt, SheetError{Domain::web_authentication, 1}, "social_sign_in_cancelled"},
        CompletionCase{"other_sheet_error", std::nullopt, SheetError{Domain::web_authentication, 2}, "web_authentication_failed"},
        CompletionCase{"code_1_other_domain", std::nullopt, SheetError{Domain::other, 1}, "web_authentication_failed"}),
    [](const auto& info) { return std::string(info.param.name); });

// When the sheet will not start, the answer comes at once and no timeout timer is left.
TEST_F(BridgeTest, SheetThatRefusesToStart) {
  platform->refuse_to_start = true;
  Answers answers;
  start(google(), answers);
  ASSERT_EQ(answers.received.size(), 1u);
  EXPECT_EQ(answers.code(), "web_authentication_start_failed");
  EXPECT_EQ(answers.message(), "Google sign-in could not be started.");
  EXPECT_EQ(platform->pending_timers(), 0u);
}

// The timeout fires at exactly 120 000 ms: 119 999 ms leaves the sheet untouched, and one more
// millisecond cancels it.
TEST_F(BridgeTest, TimeoutCancelsTheSheetAndDropsItsCancellationReport) {
  Answers answers;
  start(google(), answers);
  auto sheet = platform->sheets.at(0);
  platform->advance(119'999ms);
  EXPECT_TRUE(answers.received.empty());
  EXPECT_EQ(sheet->cancel_calls, 0);

  platform->advance(1ms);
  EXPECT_EQ(sheet->cancel_calls, 1);
  // The sheet's own cancellation report is dropped, so the answer is social_sign_in_timeout rather
  // than social_sign_in_cancelled.
  platform->run_pending();
  ASSERT_EQ(answers.received.size(), 1u);
  EXPECT_EQ(answers.received[0], (json{{"ok", false},
                                       {"error", {{"code", "social_sign_in_timeout"}, {"message", "social_sign_in_timeout"}}}}));
  EXPECT_TRUE(sheet->released);

  // A callback that arrives after the timeout is ignored.
  sheet->reach(kCallback + "?code=late");
  platform->run_pending();
  EXPECT_EQ(answers.received.size(), 1u);

  // The timed-out sign-in no longer counts as active, so a new one opens a second sheet instead of
  // being refused.
  Answers next;
  start(google(), next);
  EXPECT_EQ(platform->sheets.size(), 2u);
  EXPECT_TRUE(next.received.empty());
}

// With report_on_cancel off, the cancelled sheet never reports back; the timeout still produces
// the single answer on its own.
TEST_F(BridgeTest, TimeoutWhoseSheetReportsNothingStillAnswersOnce) {
  platform->report_on_cancel = false;
  Answers answers;
  start(apple(), answers);
  platform->advance(kSignInTimeout);
  platform->run_pending();
  ASSERT_EQ(answers.received.size(), 1u);
  EXPECT_EQ(answers.code(), "social_sign_in_timeout");
  EXPECT_EQ(platform->sheets.at(0)->cancel_calls, 1);
}

// A request made while another is running is refused at once, without a second sheet, and does not
// disturb the first.
TEST_F(BridgeTest, SecondRequestWhileOneRunsIsRefusedAndTheFirstAnswersOnce) {
  Answers first, second;
  start(google(), first);
  start(apple(), second);
  ASSERT_EQ(second.received.size(), 1u);
  EXPECT_EQ(second.code(), "social_sign_in_in_progress");
  EXPECT_EQ(second.message(), "Another sign-in request is already active.");
  EXPECT_EQ(platform->sheets.size(), 1u);
  EXPECT_TRUE(first.received.empty());

  platform->sheets[0]->reach(kCallback + "?code=abc");
  platform->run_pending();
  // Advancing past two timeouts after success adds no answer, which shows the timer was cleared on
  // completion.
  platform->advance(kSignInTimeout * 2);
  ASSERT_EQ(first.received.size(), 1u);
  EXPECT_TRUE(first.received[0]["ok"]);
  EXPECT_EQ(second.received.size(), 1u);
}

// The pushed window is visible but minimised, and every listed window is hidden, so no anchor can
// be chosen.
TEST_F(BridgeTest, EveryWindowHiddenOrMinimisedLeavesNoAnchor) {
  for (auto& window : platform->window_list) window.visible = false;
  platform->window_list.push_back({&platform, false, false, true, true});
  Answers answers;
  start(google(), answers);
  ASSERT_EQ(answers.received.size(), 1u);
  EXPECT_EQ(answers.code(), "presentation_anchor_unavailable");
  EXPECT_EQ(answers.message(), "The app window is not available for sign-in.");
  EXPECT_TRUE(platform->sheets.empty());
  EXPECT_EQ(platform->pending_timers(), 0u);

  // No sign-in was left behind: the next one starts once a window shows.
  platform->window_list[0].visible = true;
  Answers next;
  start(google(), next);
  EXPECT_EQ(platform->sheets.size(), 1u);
}

// One window list and the index that choose_presentation_window must return.
struct AnchorCase {
  const char* name;
  std::vector<WindowCandidate> windows;
  int chosen;  // index, or -1 for none
};

// Uses no BridgeTest fixture: choosing a window is a pure function of the list.
class PresentationWindow : public ::testing::TestWithParam<AnchorCase> {};

// Only their addresses are used, as distinct window handles.
int a, b, c;

TEST_P(PresentationWindow, KeyThenMainThenFirstPresentable) {
  const AnchorCase& param = GetParam();
  auto chosen = choose_presentation_window(param.windows);
  if (param.chosen < 0) {
    EXPECT_FALSE(chosen);
  } else {
    ASSERT_TRUE(chosen);
    EXPECT_EQ(*chosen, param.windows[param.chosen].handle);
  }
}

// By the case names, the flags after the handle read as key, main, visible and minimised. A key
// window that is minimised or hidden is passed over for the main window, then for the first
// visible, unminimised one in list order; when every window is minimised, or the list is empty,
// nothing is chosen.
INSTANTIATE_TEST_SUITE_P(
    Table, PresentationWindow,
    ::testing::Values(
        AnchorCase{"key", {{&a, false, true, true, false}, {&b, true, false, true, false}}, 1},
        AnchorCase{"key_minimised_main", {{&a, false, false, true, false}, {&b, true, false, true, true}, {&c, false, true, true, false}}, 2},
        AnchorCase{"key_hidden_main_hidden_first", {{&a, true, false, false, false}, {&b, false, true, false, false}, {&c, false, false, true, false}}, 2},
        AnchorCase{"first_in_order", {{&a, false, false, true, false}, {&b, false, false, true, false}}, 0},
        AnchorCase{"all_minimised", {{&a, true, true, true, true}, {&b, false, false, true, true}}, -1},
        AnchorCase{"none", {}, -1}),
    [](const auto& info) { return std::string(info.param.name); });

// The Apple sheet asks for the email and full_name scopes and carries the request's nonce
// unchanged; the token string is passed back as idToken.
TEST_F(BridgeTest, AppleRequestsEmailAndNameWithTheNonceAndAnswersTheToken) {
  Answers answers;
  start(apple(), answers);
  ASSERT_EQ(platform->sheets.size(), 1u);
  auto sheet = platform->sheets[0];
  EXPECT_EQ(sheet->apple.scopes, (std::vector<std::string>{"email", "full_name"}));
  EXPECT_EQ(sheet->apple.nonce, kNonce);
  sheet->give_apple_token("header.payload.signature");
  platform->run_pending();
  ASSERT_EQ(answers.received.size(), 1u);
  EXPECT_EQ(answers.received[0], (json{{"ok", true}, {"value", {{"idToken", "header.payload.signature"}}}}));
}

struct AppleCase {
  const char* name;
  AppleCompletion completion;
  const char* code;
};

// Each Apple completion that is not a usable token maps to one failure envelope.
class AppleCompletions : public BridgeTest, public ::testing::WithParamInterface<AppleCase> {};

TEST_P(AppleCompletions, MapToOneAnswer) {
  Answers answers;
  start(apple(), answers);
  platform->sheets.at(0)->apple_done(GetParam().completion);
  platform->run_pending();
  ASSERT_EQ(answers.received.size(), 1u);
  EXPECT_EQ(answers.received[0], failure(GetParam().code));
}

// An empty, missing or non-UTF-8 token, or a credential of another kind, all give
// apple_token_missing. Error 1001 counts as cancellation only in the apple_authorization domain;
// 1000, or 1001 from another domain, gives apple_authorization_failed.
INSTANTIATE_TEST_SUITE_P(
    Table, AppleCompletions,
    ::testing::Values(
        AppleCase{"empty_token", {true, std::string(), std::nullopt}, "apple_token_missing"},
        AppleCase{"no_token", {true, std::nullopt, std::nullopt}, "apple_token_missing"},
        AppleCase{"not_utf8", {true, std::string("\xff\xfe"), std::nullopt}, "apple_token_missing"},
        AppleCase{"other_credential", {false, std::string("t"), std::nullopt}, "apple_token_missing"},
        AppleCase{"cancelled", {false, std::nullopt, SheetError{Domain::apple_authorization, 1001}}, "social_sign_in_cancelled"},
        AppleCase{"failed", {false, std::nullopt, SheetError{Domain::apple_authorization, 1000}}, "apple_authorization_failed"},
        AppleCase{"other_domain_1001", {false, std::nullopt, SheetError{Domain::other, 1001}}, "apple_authorization_failed"}),
    [](const auto& info) { return std::string(info.param.name); });

// The 0xFF byte makes dump() throw on invalid UTF-8, so send() falls back to the fixed
// serialization_error text instead of giving no answer.
TEST(Delivery, AnEnvelopeThatCannotBeSerialisedIsSentAsTheFixedText) {
  Answers answers;
  send(json{{"ok", true}, {"value", {{"idToken", "\xff"}}}}, &Answers::callback, &answers);
  ASSERT_EQ(answers.received.size(), 1u);
  EXPECT_EQ(answers.received[0], json::parse(kSerializationErrorText));
  EXPECT_EQ(answers.code(), "serialization_error");
  EXPECT_EQ(answers.message(), "Native sign-in response could not be serialized.");
}

}  // namespace
}  // namespace quillmere::native_auth::testing
