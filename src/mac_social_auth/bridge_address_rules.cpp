/*
 * Checks addresses the way the bridge side reads them: a strict RFC 3986 parse with no repair,
 * exact component comparisons against AuthAddresses, and query items that are only
 * percent-decoded. Each check returns the parsed text unchanged on success, so the caller gets
 * back exactly the bytes that passed.
 */
#include "quillmere/mac_social_auth/bridge_address_rules.hpp"

#include <boost/url/parse.hpp>

#include "quillmere/mac_social_auth/query_pairs.hpp"
#include "quillmere/mac_social_auth/text.hpp"
#include "quillmere/mac_social_auth/token_keys.hpp"

namespace quillmere::social_auth {

namespace {

// True only for a present pair whose value exists and is not empty; a piece without "=" has no
// value and fails.
bool has_text(const QueryPair* item) { return item && item->value && !item->value->empty(); }

}  // namespace

std::optional<std::string> valid_authorization_url(std::string_view text,
                                                   const AuthAddresses& addresses) {
  auto parsed = boost::urls::parse_uri(text);
  if (!parsed) return std::nullopt;
  const auto& url = *parsed;
  if (url.scheme() != addresses.service_scheme || !url.has_authority() ||
      url.encoded_host() != addresses.service_host || !addresses.port_matches(url) ||
      url.has_userinfo() || url.encoded_path() != kAuthorizePath || url.has_fragment() ||
      !url.has_query()) {
    return std::nullopt;
  }
  QueryPairs items = component_decode(url.encoded_query());
  if (items.empty()) return std::nullopt;
  // exactly_one also gives null for a repeated name, so "provider=google&provider=google" is
  // refused.
  const QueryPair* provider = exactly_one(items, "provider");
  const QueryPair* redirect_to = exactly_one(items, "redirect_to");
  const QueryPair* challenge = exactly_one(items, "code_challenge");
  const QueryPair* method = exactly_one(items, "code_challenge_method");
  // The method is lower-cased with Unicode rules, so "S256" passes; an absent value compares
  // unequal to any text.
  bool accepted = provider && provider->value == "google" && redirect_to &&
                  redirect_to->value == addresses.callback_address() && has_text(challenge) &&
                  method && method->value && unicode_lower(*method->value) == "s256";
  if (!accepted) return std::nullopt;
  return std::string(url.buffer());
}

std::optional<std::string> valid_callback_url(std::string_view text,
                                              const AuthAddresses& addresses) {
  auto parsed = boost::urls::parse_uri(text);
  if (!parsed) return std::nullopt;
  const auto& url = *parsed;
  if (url.scheme() != addresses.application_scheme || !url.has_authority() ||
      url.encoded_host() != kCallbackHost || url.encoded_path() != kCallbackPath ||
      url.has_port() || url.has_userinfo() || url.has_fragment() || !url.has_query()) {
    return std::nullopt;
  }
  QueryPairs items = component_decode(url.encoded_query());
  for (const auto& item : items) {
    // Any name that is_token_key recognises after Unicode lower-casing refuses the whole address,
    // whatever its value.
    if (is_token_key(unicode_lower(item.name))) return std::nullopt;
  }
  bool code_holds = has_text(exactly_one(items, "code"));
  const QueryPair* error = exactly_one(items, "error");
  // With one error item, exactly one of code and error must hold text: "code=a&error=" passes,
  // "code=a&error=denied" does not. A repeated error yields null, and then a code alone decides.
  bool accepted = error ? (code_holds && !has_text(error)) || (!code_holds && has_text(error))
                        : code_holds;
  if (!accepted) return std::nullopt;
  return std::string(url.buffer());
}

}  // namespace quillmere::social_auth
