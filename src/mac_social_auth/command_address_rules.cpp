/*
 * Checks addresses as the sign-in command reads them. parse_url_whatwg_style first rewrites the
 * text into a form RFC 3986 accepts (trimmed, lower-case scheme, slashes fixed, stray characters
 * escaped) and then parses it. The two checks compare its components with AuthAddresses, also
 * require the raw text to begin with the fixed prefix, and read the query with form decoding.
 * validate_callback_url reports success as none and failure as a code, the reverse sense of
 * valid_google_authorization_url's boolean.
 */
#include "quillmere/mac_social_auth/command_address_rules.hpp"

#include <boost/url/parse.hpp>

#include "quillmere/mac_social_auth/query_pairs.hpp"
#include "quillmere/mac_social_auth/text.hpp"
#include "quillmere/mac_social_auth/token_keys.hpp"

namespace quillmere::social_auth {

namespace {

bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_hex(char c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// These are the schemes in which a WHATWG parser reads "\" as "/"; only they get that rewrite
// below.
bool is_special_scheme(std::string_view scheme) {
  return scheme == "http" || scheme == "https" || scheme == "ws" || scheme == "wss" ||
         scheme == "ftp" || scheme == "file";
}

// Characters RFC 3986 allows as they stand after the scheme (brackets only in the authority).
bool allowed_as_is(char c, bool in_authority) {
  if (is_alpha(c) || is_digit(c)) return true;
  switch (c) {
    case '-': case '.': case '_': case '~':                         // unreserved
    case '!': case '$': case '&': case '\'': case '(': case ')':    // sub-delims
    case '*': case '+': case ',': case ';': case '=':
    case ':': case '@': case '/': case '?':
      return true;
    case '[': case ']':
      return in_authority;
    default:
      return false;
  }
}

void append_escaped(std::string& out, unsigned char c) {
  // Writes upper-case hex for each nibble: a space (0x20) becomes "%20", and byte 0xC3 becomes
  // "%C3".
  static constexpr char kHex[] = "0123456789ABCDEF";
  out.push_back('%');
  out.push_back(kHex[c >> 4]);
  out.push_back(kHex[c & 0xF]);
}

}  // namespace

std::optional<boost::urls::url> parse_url_whatwg_style(std::string_view text) {
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= 0x20) text.remove_prefix(1);
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= 0x20) text.remove_suffix(1);
  // Tabs, line feeds and carriage returns are dropped anywhere in the text, after the bytes up to
  // 0x20 at both ends have been trimmed.
  std::string input;
  input.reserve(text.size());
  for (char c : text) {
    if (c != '\t' && c != '\n' && c != '\r') input.push_back(c);
  }

  size_t colon = input.find(':');
  // The scheme must be non-empty, start with a letter and end at the first ":", so "1x:y" and ":x"
  // give none.
  if (colon == std::string::npos || colon == 0 || !is_alpha(input[0])) return std::nullopt;
  for (size_t i = 0; i < colon; ++i) {
    char c = input[i];
    if (!(is_alpha(c) || is_digit(c) || c == '+' || c == '-' || c == '.')) return std::nullopt;
  }
  std::string scheme = ascii_lower(std::string_view(input).substr(0, colon));
  bool special = is_special_scheme(scheme);

  std::string normalized = scheme + ":";
  bool in_authority = input.compare(colon + 1, 2, "//") == 0 ||
                      (special && input.size() > colon + 2 &&
                       (input[colon + 1] == '/' || input[colon + 1] == '\\') &&
                       (input[colon + 2] == '/' || input[colon + 2] == '\\'));
  bool in_query_or_fragment = false;
  bool in_fragment = false;
  for (size_t i = colon + 1; i < input.size(); ++i) {
    char c = input[i];
    // Backslashes become slashes only before the query starts; inside the query or fragment they
    // are escaped as "%5C".
    if (special && c == '\\' && !in_query_or_fragment) c = '/';
    if (c == '?' && !in_query_or_fragment) in_query_or_fragment = true;
    // Only the first "#" is kept as the fragment mark; "#" is not allowed as is, so a later one
    // becomes "%23".
    if (c == '#' && !in_fragment) {
      in_fragment = in_query_or_fragment = true;
      in_authority = false;
      normalized.push_back('#');
      continue;
    }
    // The index check skips the two leading slashes, so the authority ends at the next "/" or "?";
    // after that, "[" and "]" are escaped.
    if (in_authority && i > colon + 2 && (c == '/' || c == '?')) in_authority = false;
    // A well-formed escape is copied as it stands, with its hex digits added on the next
    // iterations; a lone "%", as in "a%zz", becomes "%25".
    if (c == '%' && i + 2 < input.size() && is_hex(input[i + 1]) && is_hex(input[i + 2])) {
      normalized.push_back('%');
    } else if (allowed_as_is(c, in_authority)) {
      normalized.push_back(c);
    } else {
      append_escaped(normalized, static_cast<unsigned char>(c));
    }
  }

  auto parsed = boost::urls::parse_uri(normalized);
  if (!parsed) return std::nullopt;
  return boost::urls::url(*parsed);
}

bool valid_google_authorization_url(std::string_view text, const AuthAddresses& addresses) {
  auto url = parse_url_whatwg_style(text);
  if (!url) return false;
  if (url->scheme() != addresses.service_scheme || !url->has_authority() ||
      url->encoded_host() != addresses.service_host || url->has_userinfo() ||
      !addresses.port_matches(*url) || url->encoded_path() != kAuthorizePath ||
      url->has_fragment()) {
    return false;
  }
  if (!text.starts_with(addresses.authorization_prefix())) return false;

  // Form decoding turns "+" into a space, so "provider=goo+gle" reads as "goo gle" and fails.
  QueryPairs pairs = form_decode(url->encoded_query());
  if (pairs.empty()) return false;
  const QueryPair* provider = exactly_one(pairs, "provider");
  const QueryPair* redirect_to = exactly_one(pairs, "redirect_to");
  const QueryPair* method = exactly_one(pairs, "code_challenge_method");
  const QueryPair* challenge = exactly_one(pairs, "code_challenge");
  // Each of the four names must occur once. The method must read "s256" after ASCII lower-casing,
  // so "S256" passes, and the challenge must not be empty.
  return provider && *provider->value == "google" && redirect_to &&
         *redirect_to->value == addresses.callback_address() && method &&
         method->value->size() == 4 && ascii_lower(*method->value) == "s256" && challenge &&
         !challenge->value->empty();
}

std::optional<std::string_view> validate_callback_url(std::string_view text,
                                                      const AuthAddresses& addresses) {
  auto url = parse_url_whatwg_style(text);
  if (!url) return kInvalidAuthCallback;
  if (!text.starts_with(addresses.callback_address())) return kInvalidAuthCallback;
  if (url->scheme() != addresses.application_scheme || !url->has_authority() ||
      url->encoded_host() != kCallbackHost || url->encoded_path() != kCallbackPath ||
      url->has_userinfo() || url->has_port() || url->has_fragment()) {
    return kInvalidAuthCallback;
  }
  if (!url->has_query()) return kInvalidAuthCallback;
  QueryPairs pairs = form_decode(url->encoded_query());
  if (pairs.empty()) return kInvalidAuthCallback;
  for (const auto& pair : pairs) {
    // Token names are lower-cased here with ASCII rules only, unlike the Unicode lower-casing on
    // the bridge side.
    if (is_token_key(ascii_lower(pair.name))) return kInvalidAuthCallback;
  }
  const QueryPair* code = exactly_one(pairs, "code");
  bool code_holds = code && !is_blank(*code->value);
  const QueryPair* error = exactly_one(pairs, "error");
  // With one error item, exactly one of code and error must be non-blank: "code=a&error=" passes,
  // while "code=a&error=denied" and an error of only a space do not. A repeated error gives null,
  // and then a code alone decides.
  bool accepted = error ? code_holds != !is_blank(*error->value) : code_holds;
  if (!accepted) return kInvalidAuthCallback;
  return std::nullopt;
}

}  // namespace quillmere::social_auth
