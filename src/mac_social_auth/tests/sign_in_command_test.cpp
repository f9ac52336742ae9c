/*
 * Exercises the sign-in command from request to reply. It covers a table of page arguments checked
 * by check_request, a table of bridge answers read by read_answer, the channel ends that carry no
 * answer, and whole runs of mac_social_auth over bridge_call with a scripted pair of entry
 * functions. That entry pair records what was submitted, answers synchronously and counts
 * releases. Each run can therefore assert that done fired once, what text reached the bridge and
 * how many answers were released. The last two tests cover bridge_call's refusal of text with an
 * embedded NUL, and quillmere_host_answer with a null context.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "quillmere/mac_social_auth/sign_in_command.hpp"
#include "test_addresses.hpp"

namespace quillmere::social_auth {
namespace {

using json = nlohmann::json;
using testing::kCallback;
using testing::kGoodAuthorization;
using testing::kHosted;

// Sixty-four lowercase hex digits, the shape the nonce rule accepts in these rows.
const std::string kNonce(64, 'a');

struct RequestCase {
  const char* name;
  json args;
  const char* code;  // empty: the request passes
};

class RequestChecks : public ::testing::TestWithParam<RequestCase> {};

TEST_P(RequestChecks, RefuseWithTheirCode) {
  const RequestCase& c = GetParam();
  RequestCheck check = check_request(c.args, kHosted);
  // A passing request must carry the untouched dump of its arguments, untrimmed and with every
  // extra key.
  if (std::strlen(c.code) == 0) {
    ASSERT_TRUE(check.request) << check.code;
    EXPECT_EQ(check.request->text, c.args.dump());
  } else {
    EXPECT_FALSE(check.request);
    EXPECT_EQ(check.code, c.code);
  }
}

// Both helpers take json so that rows can pass numbers or other values that are not text.
json google(json address) { return {{"provider", "google"}, {"authorizationUrl", std::move(address)}}; }
json apple(json nonce) { return {{"provider", "apple"}, {"nonce", std::move(nonce)}}; }

// The provider, address and nonce are trimmed, Unicode spaces included, but compared
// case-sensitively. Arguments that are not an object fail at the provider check first.
// address_port_443 drops the 26-character origin from the good address, and the method rows drop
// its last four characters, so both need the good address to start with that origin and end with
// its method value. The nonce must be exactly 64 lowercase hex digits.
INSTANTIATE_TEST_SUITE_P(
    Table, RequestChecks,
    ::testing::Values(
        RequestCase{"google", google(kGoodAuthorization), ""},
        RequestCase{"google_padded_provider", {{"provider", " google\u3000"}, {"authorizationUrl", kGoodAuthorization}}, ""},
        RequestCase{"google_padded_address", google(" " + kGoodAuthorization + "\n"), ""},
        RequestCase{"google_extra_keys_travel", {{"provider", "google"}, {"authorizationUrl", kGoodAuthorization}, {"extra", {1, 2}}}, ""},
        RequestCase{"provider_capitalised", {{"provider", "Google"}, {"authorizationUrl", kGoodAuthorization}}, "invalid_provider"},
        RequestCase{"provider_missing", {{"authorizationUrl", kGoodAuthorization}}, "invalid_provider"},
        RequestCase{"provider_blank", {{"provider", " \u00a0"}}, "invalid_provider"},
        RequestCase{"provider_not_text", {{"provider", 1}}, "invalid_provider"},
        RequestCase{"provider_unknown", {{"provider", "github"}}, "invalid_provider"},
        RequestCase{"args_array", json::array({"google"}), "invalid_provider"},
        RequestCase{"args_text", "google", "invalid_provider"},
        RequestCase{"args_null", nullptr, "invalid_provider"},
        RequestCase{"address_missing", {{"provider", "google"}}, "invalid_authorization_url"},
        RequestCase{"address_blank", google("  "), "invalid_authorization_url"},
        RequestCase{"address_not_text", google(5), "invalid_authorization_url"},
        RequestCase{"address_plain_method", google(kGoodAuthorization.substr(0, kGoodAuthorization.size() - 4) + "plain"), "invalid_authorization_url"},
        RequestCase{"address_upper_method", google(kGoodAuthorization.substr(0, kGoodAuthorization.size() - 4) + "S256"), ""},
        RequestCase{"address_port_443", google("https://auth.quillmere.app:443" + kGoodAuthorization.substr(26)), "invalid_authorization_url"},
        RequestCase{"address_provider_twice", google(kGoodAuthorization + "&provider=google"), "invalid_authorization_url"},
        RequestCase{"apple", apple(kNonce), ""},
        RequestCase{"apple_digits", apple(std::string(64, '7')), ""},
        RequestCase{"apple_padded_nonce", apple(" " + kNonce + "\t"), ""},
        RequestCase{"apple_63", apple(std::string(63, 'a')), "invalid_nonce"},
        RequestCase{"apple_65", apple(std::string(65, 'a')), "invalid_nonce"},
        RequestCase{"apple_upper_case", apple(std::string(64, 'A')), "invalid_nonce"},
        RequestCase{"apple_not_hex", apple(std::string(63, 'a') + "g"), "invalid_nonce"},
        RequestCase{"apple_missing", {{"provider", "apple"}}, "invalid_nonce"},
        RequestCase{"apple_not_text", apple(64), "invalid_nonce"}),
    [](const auto& info) { return std::string(info.param.name); });

// The provider comes back trimmed, while the text parses back to the exact arguments, null-valued
// key included. A compact dump has no raw newline because newlines inside strings are escaped.
TEST(RequestChecks, TextKeepsTheUntrimmedArguments) {
  json args = {{"provider", " google "}, {"authorizationUrl", " " + kGoodAuthorization}, {"x", nullptr}};
  RequestCheck check = check_request(args, kHosted);
  ASSERT_TRUE(check.request);
  EXPECT_EQ(check.request->provider, "google");
  EXPECT_EQ(json::parse(check.request->text), args);
  EXPECT_EQ(check.request->text.find('\n'), std::string::npos);
}

struct AnswerCase {
  const char* name;
  const char* provider;
  std::string answer;
  bool ok;
  json payload;  // the value on success, the code text on failure
};

class AnswerChecks : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(AnswerChecks, DecideWhatThePageReceives) {
  const AnswerCase& c = GetParam();
  // Every row arrives as an answered end, so only the bytes decide the reply.
  SignInReply reply = read_answer(c.provider, {BridgeAnswer::End::answered, c.answer}, kHosted);
  EXPECT_EQ(reply.ok, c.ok) << reply.payload.dump();
  EXPECT_EQ(reply.payload, c.payload);
}

const std::string kGoodCallback = kCallback + "?code=abc";
const json kGoogleValue = {{"callbackUrl", kGoodCallback}, {"extra", true}};

// Serialises an envelope object into the bytes a row feeds to read_answer.
std::string envelope(json value) { return value.dump(); }

// On success the value comes back whole, extra keys included, and a null error beside it is
// ignored. Google values need a string callbackUrl that passes validate_callback_url; Apple values
// need a non-empty idToken, and one space is enough. On failure the error code passes through as
// written, even when empty, while a missing or null error gives native_auth_failed. Bytes that are
// not a JSON object, lack a boolean ok or hold ill-formed UTF-8 give invalid_response.
INSTANTIATE_TEST_SUITE_P(
    Table, AnswerChecks,
    ::testing::Values(
        AnswerCase{"google_value_whole", "google", envelope({{"ok", true}, {"value", kGoogleValue}}), true, kGoogleValue},
        AnswerCase{"google_error_ignored_on_ok", "google", envelope({{"ok", true}, {"value", kGoogleValue}, {"error", nullptr}}), true, kGoogleValue},
        AnswerCase{"google_bad_callback", "google", envelope({{"ok", true}, {"value", {{"callbackUrl", kGoodCallback + "&code=x"}}}}), false, "invalid_auth_callback"},
        AnswerCase{"google_token_in_callback", "google", envelope({{"ok", true}, {"value", {{"callbackUrl", kGoodCallback + "&access_token=x"}}}}), false, "invalid_auth_callback"},
        AnswerCase{"google_callback_missing", "google", envelope({{"ok", true}, {"value", json::object()}}), false, "invalid_auth_callback"},
        AnswerCase{"google_callback_not_text", "google", envelope({{"ok", true}, {"value", {{"callbackUrl", 1}}}}), false, "invalid_auth_callback"},
        AnswerCase{"google_value_not_object", "google", envelope({{"ok", true}, {"value", "x"}}), false, "invalid_auth_callback"},
        AnswerCase{"apple_space_token", "apple", envelope({{"ok", true}, {"value", {{"idToken", " "}}}}), true, json{{"idToken", " "}}},
        AnswerCase{"apple_empty_token", "apple", envelope({{"ok", true}, {"value", {{"idToken", ""}}}}), false, "apple_token_missing"},
        AnswerCase{"apple_token_missing", "apple", envelope({{"ok", true}, {"value", {{"callbackUrl", kGoodCallback}}}}), false, "apple_token_missing"},
        AnswerCase{"value_null", "google", envelope({{"ok", true}, {"value", nullptr}}), false, "missing_response_value"},
        AnswerCase{"value_absent", "google", envelope({{"ok", true}}), false, "missing_response_value"},
        AnswerCase{"failure_without_error", "google", envelope({{"ok", false}, {"value", kGoogleValue}}), false, "native_auth_failed"},
        AnswerCase{"failure_error_null", "google", envelope({{"ok", false}, {"error", nullptr}}), false, "native_auth_failed"},
        AnswerCase{"failure_code", "google", envelope({{"ok", false}, {"error", {{"code", "social_sign_in_cancelled"}, {"message", "m"}}}}), false, "social_sign_in_cancelled"},
        AnswerCase{"failure_empty_code", "google", envelope({{"ok", false}, {"error", {{"code", ""}}}}), false, ""},
        AnswerCase{"error_without_code", "google", envelope({{"ok", false}, {"error", {{"message", "m"}}}}), false, "invalid_response"},
        AnswerCase{"error_without_code_on_ok", "google", envelope({{"ok", true}, {"value", kGoogleValue}, {"error", json::object()}}), false, "invalid_response"},
        AnswerCase{"error_code_not_text", "google", envelope({{"ok", false}, {"error", {{"code", 3}}}}), false, "invalid_response"},
        AnswerCase{"ok_missing", "google", envelope({{"value", kGoogleValue}}), false, "invalid_response"},
        AnswerCase{"ok_not_boolean", "google", envelope({{"ok", "true"}, {"value", kGoogleValue}}), false, "invalid_response"},
        AnswerCase{"not_an_object", "google", "[true]", false, "invalid_response"},
        AnswerCase{"not_json", "google", "{\"ok\":", false, "invalid_response"},
        AnswerCase{"ill_formed_utf8", "google", "{\"ok\":false,\"error\":{\"code\":\"\xff\"}}", false, "invalid_response"},
        AnswerCase{"empty", "google", "", false, "invalid_response"}),
    [](const auto& info) { return std::string(info.param.name); });

// Answers that never arrived are reported without reading any bytes.
TEST(AnswerChecks, ChannelEndsHaveTheirOwnCodes) {
  EXPECT_EQ(read_answer("google", {BridgeAnswer::End::invalid_request, {}}, kHosted).payload, "invalid_request");
  EXPECT_EQ(read_answer("google", {BridgeAnswer::End::closed, {}}, kHosted).payload, "bridge_closed");
}

// A bridge stand-in behind the plain entry pair: it records the request and answers with a
// scripted text (or a null pointer), synchronously, as the bridge does for unreadable requests.
struct FakeBridge {
  // Statics are used because submit and release must be plain function pointers with no captured
  // state.
  static inline std::string last_request;
  static inline const char* answer = nullptr;
  static inline int released = 0;
  static inline void* last_context = nullptr;

  // Answers before returning, with a strdup copy so release can free it, or with null when no
  // answer is scripted.
  static void submit(const char* request, void (*callback)(void*, char*), void* context) {
    last_request = request;
    last_context = context;
    callback(context, answer ? strdup(answer) : nullptr);
  }
  // Counts each text handed back, so tests can check how many answers the command released.
  static void release(char* text) {
    ++released;
    std::free(text);
  }
};

class CommandThroughEntries : public ::testing::Test {
 protected:
  // The statics outlive each test, so they are reset here; last_context is not read by these
  // tests.
  void SetUp() override {
    FakeBridge::last_request.clear();
    FakeBridge::answer = nullptr;
    FakeBridge::released = 0;
  }
  // Because the scripted entries answer inside submit, done has already run when mac_social_auth
  // returns, and it must have run exactly once.
  SignInReply run(const json& args) {
    int calls = 0;
    SignInReply reply;
    BridgeCall call = bridge_call({&FakeBridge::submit, &FakeBridge::release});
    mac_social_auth(args, call, [&](SignInReply r) { ++calls; reply = std::move(r); }, kHosted);
    EXPECT_EQ(calls, 1);
    return reply;
  }
};

TEST_F(CommandThroughEntries, SendsTheRequestAndReleasesTheAnswer) {
  std::string answer = json{{"ok", true}, {"value", kGoogleValue}}.dump();
  // The pointer refers to the local string, which outlives the synchronous run.
  FakeBridge::answer = answer.c_str();
  json args = google(" " + kGoodAuthorization);
  SignInReply reply = run(args);
  EXPECT_TRUE(reply.ok);
  EXPECT_EQ(reply.payload, kGoogleValue);
  // The bridge receives the untrimmed arguments, leading space included.
  EXPECT_EQ(FakeBridge::last_request, args.dump());
  EXPECT_EQ(FakeBridge::released, 1);
}

// With no scripted answer, submit passes null. That reads as invalid_response and leaves nothing
// to release.
TEST_F(CommandThroughEntries, NullAnswerIsAnInvalidResponse) {
  SignInReply reply = run(google(kGoodAuthorization));
  EXPECT_FALSE(reply.ok);
  EXPECT_EQ(reply.payload, "invalid_response");
  EXPECT_EQ(FakeBridge::released, 0);
}

TEST_F(CommandThroughEntries, RefusedRequestsNeverReachTheBridge) {
  // Upper-case hex fails the nonce rule, so submit is never called and last_request stays as SetUp
  // cleared it.
  SignInReply reply = run(apple(std::string(64, 'F')));
  EXPECT_EQ(reply.payload, "invalid_nonce");
  EXPECT_TRUE(FakeBridge::last_request.empty());
}

TEST(BridgeCall, TextWithNulIsNotSent) {
  bool submitted = false;
  // A static pointer lets a captureless lambda, which converts to a function pointer, reach the
  // local flag.
  static bool* submitted_flag = &submitted;
  app::BridgeEntries entries{[](const char*, void (*)(void*, char*), void*) { *submitted_flag = true; },
                             [](char*) {}};
  // Starts as answered so the check below proves the callback replaced it.
  BridgeAnswer received{BridgeAnswer::End::answered, "x"};
  // The nine-byte text holds a NUL that a C string would cut short, so bridge_call answers
  // invalid_request itself without submitting.
  bridge_call(entries)(std::string("{\"a\":\"\0\"}", 9), [&](BridgeAnswer a) { received = a; });
  EXPECT_FALSE(submitted);
  EXPECT_EQ(received.end, BridgeAnswer::End::invalid_request);
}

TEST(BridgeCall, NullContextIsIgnored) {
  // A null context must be tolerated; SUCCEED records that the call returned.
  quillmere_host_answer(nullptr, nullptr);
  SUCCEED();
}

}  // namespace
}  // namespace quillmere::social_auth
