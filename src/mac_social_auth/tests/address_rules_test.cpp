/*
 * Checks, table by table, how the command-side and bridge-side address rules treat Google
 * authorization and callback addresses, including the few rows where they differ. Each RuleCase
 * runs through valid_google_authorization_url or validate_callback_url and through the bridge's
 * valid_authorization_url or valid_callback_url. An accepted bridge result must equal the input.
 * Further tests trace the two query decoders, exactly_one and the service origins
 * auth_addresses_from allows. A last test checks that the built-in addresses match the
 * configuration file the front end also reads.
 */
#include <gtest/gtest.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include <quillmere/build_config.hpp>

#include "quillmere/mac_social_auth/bridge_address_rules.hpp"
#include "quillmere/mac_social_auth/command_address_rules.hpp"
#include "quillmere/mac_social_auth/query_pairs.hpp"
#include "test_addresses.hpp"

namespace quillmere::social_auth {
namespace {

using testing::kCallback;
using testing::kGoodAuthorization;
using testing::kGoodQuery;
using testing::kHosted;
using testing::kPrefix;

// One address with the verdict expected from each side. name becomes the gtest parameter name, so
// it must be unique and hold only letters, digits and underscores.
struct RuleCase {
  const char* name;
  std::string address;
  bool command_accepts;
  bool bridge_accepts;
};

// from must occur in text: otherwise find returns npos and replace throws std::out_of_range. Only
// the first occurrence is replaced.
std::string replace(std::string text, const std::string& from, const std::string& to) {
  text.replace(text.find(from), from.size(), to);
  return text;
}

class AuthorizationRule : public ::testing::TestWithParam<RuleCase> {};

TEST_P(AuthorizationRule, CommandAndBridgeDecide) {
  const RuleCase& c = GetParam();
  // The command side answers with a bool, the bridge side with an optional address that must equal
  // the input unchanged.
  EXPECT_EQ(valid_google_authorization_url(c.address, kHosted), c.command_accepts) << c.address;
  auto bridge = valid_authorization_url(c.address, kHosted);
  EXPECT_EQ(bridge.has_value(), c.bridge_accepts) << c.address;
  if (bridge) EXPECT_EQ(*bridge, c.address);
}

// An origin without a trailing slash, used only to build the address that lacks a query.
const std::string kHost = "https://auth.quillmere.app";

// Each row changes the well-formed address in one place. The method must match after
// percent-decoding and regardless of case, so "S256" and "s%32%35%36" pass while "plain" or a
// trailing encoded space fail. Both sides refuse port 443, an empty port or fragment, user info,
// an upper-case scheme or host, another path or redirect, and a repeated provider or redirect. A
// raw redirect and a "+" challenge pass on both sides, while a raw space in the challenge passes
// only on the command side.
INSTANTIATE_TEST_SUITE_P(
    Table, AuthorizationRule,
    ::testing::Values(
        RuleCase{"well_formed", kGoodAuthorization, true, true},
        RuleCase{"method_upper_case", replace(kGoodAuthorization, "=s256", "=S256"), true, true},
        RuleCase{"method_mixed_case", replace(kGoodAuthorization, "=s256", "=s%32%35%36"), true, true},
        RuleCase{"method_plain", replace(kGoodAuthorization, "=s256", "=plain"), false, false},
        RuleCase{"method_with_space", replace(kGoodAuthorization, "=s256", "=s256%20"), false, false},
        RuleCase{"provider_twice", kGoodAuthorization + "&provider=google", false, false},
        RuleCase{"provider_not_google", replace(kGoodAuthorization, "=google", "=apple"), false, false},
        RuleCase{"provider_plus", replace(kGoodAuthorization, "=google", "=google+"), false, false},
        RuleCase{"port_443", replace(kGoodAuthorization, ".app/", ".app:443/"), false, false},
        RuleCase{"empty_port", replace(kGoodAuthorization, ".app/", ".app:/"), false, false},
        RuleCase{"empty_fragment", kGoodAuthorization + "#", false, false},
        RuleCase{"fragment", kGoodAuthorization + "#x", false, false},
        RuleCase{"http", replace(kGoodAuthorization, "https:", "http:"), false, false},
        RuleCase{"upper_case_scheme", replace(kGoodAuthorization, "https:", "HTTPS:"), false, false},
        RuleCase{"upper_case_host", replace(kGoodAuthorization, "auth.quillmere", "AUTH.quillmere"), false, false},
        RuleCase{"user", replace(kGoodAuthorization, "//auth", "//reader@auth"), false, false},
        RuleCase{"user_and_password", replace(kGoodAuthorization, "//auth", "//a:b@auth"), false, false},
        RuleCase{"host_as_user", replace(kGoodAuthorization, ".app/", ".app@evil.example/"), false, false},
        RuleCase{"longer_host", replace(kGoodAuthorization, ".app/", ".app.evil.example/"), false, false},
        RuleCase{"other_path", replace(kGoodAuthorization, "authorize?", "authorize/?"), false, false},
        RuleCase{"encoded_path", replace(kGoodAuthorization, "/authorize", "/%61uthorize"), false, false},
        RuleCase{"empty_query", kPrefix, false, false},
        RuleCase{"no_query", kHost + "/auth/v1/authorize", false, false},
        RuleCase{"leading_space", " " + kGoodAuthorization, false, false},
        RuleCase{"redirect_elsewhere", replace(kGoodAuthorization, "auth%2Fcallback", "auth%2Fother"), false, false},
        RuleCase{"redirect_raw", replace(kGoodAuthorization, "app.quillmere.reader%3A%2F%2Fauth%2Fcallback",
                                         "app.quillmere.reader://auth/callback"), true, true},
        RuleCase{"redirect_twice", kGoodAuthorization + "&redirect_to=x", false, false},
        RuleCase{"no_challenge", kPrefix + "provider=google&redirect_to=" + kCallback + "&code_challenge_method=s256", false, false},
        RuleCase{"empty_challenge", replace(kGoodAuthorization, "=E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM", "="), false, false},
        RuleCase{"challenge_without_value", replace(kGoodAuthorization, "code_challenge=E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM", "code_challenge"), false, false},
        RuleCase{"challenge_plus", replace(kGoodAuthorization, "=E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM", "=+"), true, true},
        // WHATWG reading encodes a raw space; RFC 3986 components refuse it.
        RuleCase{"raw_space_in_challenge", replace(kGoodAuthorization, "=E9Melhoa2", "=E9 Melhoa2"), true, false},
        RuleCase{"not_a_url", "google", false, false},
        RuleCase{"empty", "", false, false}),
    [](const auto& info) { return std::string(info.param.name); });

class CallbackRule : public ::testing::TestWithParam<RuleCase> {};

TEST_P(CallbackRule, CommandAndBridgeDecide) {
  const RuleCase& c = GetParam();
  // Here the sense is inverted: the command returns an error code on refusal and nothing on
  // acceptance, and in these rows that code is always invalid_auth_callback.
  auto command = validate_callback_url(c.address, kHosted);
  EXPECT_EQ(!command.has_value(), c.command_accepts) << c.address;
  if (command) EXPECT_EQ(*command, "invalid_auth_callback");
  // The bridge side returns the accepted callback, which must equal the input unchanged.
  auto bridge = valid_callback_url(c.address, kHosted);
  EXPECT_EQ(bridge.has_value(), c.bridge_accepts) << c.address;
  if (bridge) EXPECT_EQ(*bridge, c.address);
}

// A callback passes with a single code, or with error=access_denied alone. An empty, valueless or
// repeated error beside a code is tolerated, but a real error beside a code is not. Any token
// query name is refused whatever its case or percent-encoding, as are fragments, extra path,
// ports, user info, other schemes and an upper-case scheme or host. The sides disagree in both
// directions: a code of "%20" or "+", and a lone error of "+", are refused only by the command
// side, while a trailing space, a stray percent or a Kelvin sign pass only there.
INSTANTIATE_TEST_SUITE_P(
    Table, CallbackRule,
    ::testing::Values(
        RuleCase{"code", kCallback + "?code=abc", true, true},
        RuleCase{"code_and_state", kCallback + "?state=1&code=abc", true, true},
        RuleCase{"code_with_empty_error", kCallback + "?code=abc&error=", true, true},
        RuleCase{"code_with_valueless_error", kCallback + "?code=abc&error", true, true},
        RuleCase{"access_denied_alone", kCallback + "?error=access_denied", true, true},
        RuleCase{"code_and_error", kCallback + "?code=abc&error=boom", false, false},
        RuleCase{"code_twice", kCallback + "?code=a&code=b", false, false},
        RuleCase{"code_and_repeated_error", kCallback + "?code=abc&error=x&error=y", true, true},
        RuleCase{"encoded_space_code", kCallback + "?code=%20", false, true},
        RuleCase{"plus_code", kCallback + "?code=+", false, true},
        RuleCase{"plus_error_alone", kCallback + "?error=+", false, true},
        RuleCase{"empty_error_alone", kCallback + "?error=", false, false},
        RuleCase{"valueless_code", kCallback + "?code", false, false},
        RuleCase{"access_token", kCallback + "?code=abc&access_token=x", false, false},
        RuleCase{"access_token_upper", kCallback + "?code=abc&ACCESS_TOKEN=x", false, false},
        RuleCase{"access_token_mixed", kCallback + "?code=abc&Access_Token=x", false, false},
        RuleCase{"access_token_encoded", kCallback + "?code=abc&access%5Ftoken=x", false, false},
        RuleCase{"id_token_empty", kCallback + "?code=abc&id_token=", false, false},
        RuleCase{"provider_refresh_token", kCallback + "?code=abc&provider_refresh_token=x", false, false},
        // A Kelvin sign lower-cases to "k" only under full Unicode rules.
        RuleCase{"access_token_kelvin", kCallback + "?code=abc&access_to%E2%84%AAen=x", true, false},
        RuleCase{"empty_fragment", kCallback + "?code=abc#", false, false},
        RuleCase{"fragment", kCallback + "?code=abc#x", false, false},
        RuleCase{"empty_query", kCallback + "?", false, false},
        RuleCase{"no_query", kCallback, false, false},
        RuleCase{"trailing_slash", kCallback + "/?code=abc", false, false},
        RuleCase{"longer_path", kCallback + "s?code=abc", false, false},
        RuleCase{"upper_case_scheme", "APP.quillmere.reader://auth/callback?code=abc", false, false},
        RuleCase{"upper_case_host", "app.quillmere.reader://AUTH/callback?code=abc", false, false},
        RuleCase{"port", "app.quillmere.reader://auth:1/callback?code=abc", false, false},
        RuleCase{"user", "app.quillmere.reader://reader@auth/callback?code=abc", false, false},
        RuleCase{"other_scheme", "https://auth/callback?code=abc", false, false},
        RuleCase{"no_authority", "app.quillmere.reader:/callback?code=abc", false, false},
        RuleCase{"leading_space", " " + kCallback + "?code=abc", false, false},
        // A WHATWG parser drops the trailing space and keeps a stray "%"; RFC 3986 refuses both.
        RuleCase{"trailing_space", kCallback + "?code=abc ", true, false},
        RuleCase{"stray_percent", kCallback + "?code=a%zz", true, false},
        RuleCase{"empty", "", false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Traces "a=1+2&&b&c=%41%zz=&=v" through form_decode. The empty piece is dropped, leaving four
// pairs: ("a","1 2"), ("b",""), ("c","A%zz=") and ("","v"). %zz stays literal and only the first
// '=' splits.
TEST(QueryDecoding, FormAndComponentDecodingDiffer) {
  QueryPairs form = form_decode("a=1+2&&b&c=%41%zz=&=v");
  ASSERT_EQ(form.size(), 4u);
  EXPECT_EQ(form[0].name, "a");
  EXPECT_EQ(form[0].value, "1 2");
  EXPECT_EQ(form[1].name, "b");
  EXPECT_EQ(form[1].value, "");
  EXPECT_EQ(form[2].value, "A%zz=");
  EXPECT_EQ(form[3].name, "");

  // component_decode keeps both the empty piece and the '+', giving ("a","1+2"), ("", none), ("b",
  // none) and ("c","A").
  QueryPairs items = component_decode("a=1+2&&b&c=%41");
  ASSERT_EQ(items.size(), 4u);
  EXPECT_EQ(items[0].value, "1+2");
  EXPECT_EQ(items[1].name, "");
  EXPECT_EQ(items[1].value, std::nullopt);
  EXPECT_EQ(items[2].value, std::nullopt);
  EXPECT_EQ(items[3].value, "A");
  // An empty query yields no pairs rather than one empty pair.
  EXPECT_TRUE(component_decode("").empty());

  // A decoded byte that is not valid UTF-8 becomes the three-byte U+FFFD sequence.
  EXPECT_EQ(form_decode("a=%FF")[0].value, "\xEF\xBF\xBD");
}

// b occurs twice and c never, so both read as null. "A=4" does not count toward "a" because names
// compare exactly.
TEST(ExactlyOne, RepeatedNamesCountAsAbsent) {
  QueryPairs pairs = form_decode("a=1&b=2&b=3&A=4");
  ASSERT_NE(exactly_one(pairs, "a"), nullptr);
  EXPECT_EQ(exactly_one(pairs, "a")->value, "1");
  EXPECT_EQ(exactly_one(pairs, "b"), nullptr);
  EXPECT_EQ(exactly_one(pairs, "c"), nullptr);
}

// One service URL, whether local development is on, and whether auth_addresses_from must accept
// it.
struct OriginCase {
  const char* name;
  const char* url;
  bool local_development;
  bool accepted;
};

class ServiceOrigin : public ::testing::TestWithParam<OriginCase> {};

// Only the presence of a result is checked here; the addresses built from it are tested below.
TEST_P(ServiceOrigin, OnlyHttpsShipsAndLoopbackHttpIsLocalOnly) {
  const OriginCase& c = GetParam();
  EXPECT_EQ(auth_addresses_from(c.url, "app.quillmere.reader", c.local_development).has_value(),
            c.accepted);
}

// A shipped origin must be https with a lower-case host, no port and no path beyond one trailing
// slash. Plain http passes only in local development, only for a loopback host (IPv4 or bracketed
// IPv6) and only with an explicit port.
INSTANTIATE_TEST_SUITE_P(
    Table, ServiceOrigin,
    ::testing::Values(OriginCase{"hosted", "https://auth.quillmere.app", false, true},
                      OriginCase{"hosted_slash", "https://auth.quillmere.app/", false, true},
                      OriginCase{"hosted_port", "https://auth.quillmere.app:8443", false, false},
                      OriginCase{"hosted_path", "https://auth.quillmere.app/x", false, false},
                      OriginCase{"loopback_shipped", "http://127.0.0.1:7325", false, false},
                      OriginCase{"loopback_local", "http://127.0.0.1:7325", true, true},
                      OriginCase{"loopback_v6_local", "http://[::1]:7325", true, true},
                      OriginCase{"remote_http_local", "http://auth.quillmere.app:80", true, false},
                      OriginCase{"loopback_without_port", "http://127.0.0.1", true, false},
                      OriginCase{"upper_case_host", "https://Auth.quillmere.app", false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Addresses are tied to their origin. An address built on the local prefix passes only against the
// local addresses, and those refuse both the hosted good address and the same query on port 7326.
TEST(ServiceOrigin, LocalDevelopmentAddressesUseTheLoopbackOrigin) {
  auto local = auth_addresses_from("http://127.0.0.1:7325", "app.quillmere.reader", true);
  ASSERT_TRUE(local);
  EXPECT_EQ(local->authorization_prefix(), "http://127.0.0.1:7325/auth/v1/authorize?");
  std::string address = local->authorization_prefix() + kGoodQuery;
  EXPECT_TRUE(valid_google_authorization_url(address, *local));
  EXPECT_TRUE(valid_authorization_url(address, *local));
  EXPECT_FALSE(valid_google_authorization_url(kGoodAuthorization, *local));
  EXPECT_FALSE(valid_google_authorization_url(address, kHosted));
  EXPECT_FALSE(valid_authorization_url(address, kHosted));
  std::string other_port = "http://127.0.0.1:7326/auth/v1/authorize?" + kGoodQuery;
  EXPECT_FALSE(valid_google_authorization_url(other_port, *local));
  EXPECT_FALSE(valid_authorization_url(other_port, *local));
}

// The front end reads the same file; both sides must hold the same host, scheme and callback.
TEST(ServiceOrigin, BuiltInValuesAgreeWithTheSharedConfiguration) {
  std::ifstream file(QUILLMERE_CONFIG_FILE);
  nlohmann::json config = nlohmann::json::parse(file);
  // The local-development build reads the nested authServiceUrl; other builds read the top-level
  // one.
  std::string service_url = build_config::kLocalDevelopment ? config["localDevelopment"]["authServiceUrl"]
                                                            : config["authServiceUrl"];
  // One trailing slash is dropped because service_origin is compared without it.
  if (service_url.ends_with('/')) service_url.pop_back();
  const AuthAddresses& built_in = AuthAddresses::built_in();
  EXPECT_EQ(built_in.service_origin(), service_url);
  EXPECT_EQ(built_in.application_scheme, config["identifier"]);
  EXPECT_EQ(built_in.callback_address(), config["identifier"].get<std::string>() + "://auth/callback");
  // Only the shipped build must use https; local development may use loopback http.
  if (!build_config::kLocalDevelopment) EXPECT_EQ(built_in.service_scheme, "https");
}

}  // namespace
}  // namespace quillmere::social_auth
