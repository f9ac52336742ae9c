// Fuzz target for the sign-in address rules and the command's checks. Nothing may crash, and
// whatever both the command and the bridge accept must satisfy every rule of a sign-in address,
// as an independent and deliberately plain reading of the address checks here.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "quillmere/mac_social_auth/bridge_address_rules.hpp"
#include "quillmere/mac_social_auth/command_address_rules.hpp"
#include "quillmere/mac_social_auth/sign_in_command.hpp"
#include "quillmere/mac_social_auth/text.hpp"

namespace {

using quillmere::social_auth::AuthAddresses;
using json = nlohmann::json;

const AuthAddresses kAddresses{"https", "auth.quillmere.app", "", "app.quillmere.reader"};

void require(bool holds) {
  if (!holds) std::abort();
}

struct Pair {
  std::string name, value;
};

int hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string decode(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && hex(text[i + 1]) >= 0 && hex(text[i + 2]) >= 0) {
      out.push_back(static_cast<char>(hex(text[i + 1]) * 16 + hex(text[i + 2])));
      i += 2;
    } else {
      out.push_back(text[i] == '+' ? ' ' : text[i]);
    }
  }
  return out;
}

std::vector<Pair> pairs_of(std::string_view query) {
  std::vector<Pair> pairs;
  size_t start = 0;
  while (start <= query.size()) {
    size_t end = query.find('&', start);
    if (end == std::string_view::npos) end = query.size();
    std::string_view piece = query.substr(start, end - start);
    size_t eq = piece.find('=');
    if (!piece.empty()) {
      pairs.push_back({decode(piece.substr(0, eq)),
                       eq == std::string_view::npos ? "" : decode(piece.substr(eq + 1))});
    }
    start = end + 1;
  }
  return pairs;
}

int count(const std::vector<Pair>& pairs, std::string_view name, std::string* value = nullptr) {
  int n = 0;
  for (const auto& p : pairs) {
    if (p.name == name) {
      ++n;
      if (value) *value = p.value;
    }
  }
  return n;
}

// Not made of ASCII white space only: true of every value either side counts as not blank.
bool not_blank(const std::string& text) {
  return text.find_first_not_of(" \t\n\v\f\r") != std::string::npos;
}

// The query of an accepted address: it follows `head` at once and runs to the end.
std::string_view query_after(std::string_view text, const std::string& head) {
  require(text.substr(0, head.size()) == head);
  std::string_view rest = text.substr(head.size());
  require(rest.find('#') == std::string_view::npos);
  require(rest.find_first_of(" \t\r\n") == std::string_view::npos);
  return rest;
}

void check_authorization_rules(std::string_view text) {
  std::string_view query = query_after(text, kAddresses.authorization_prefix());
  auto pairs = pairs_of(query);
  std::string provider, redirect, challenge, method;
  require(count(pairs, "provider", &provider) == 1 && provider == "google");
  require(count(pairs, "redirect_to", &redirect) == 1 && redirect == kAddresses.callback_address());
  require(count(pairs, "code_challenge", &challenge) == 1 && !challenge.empty());
  require(count(pairs, "code_challenge_method", &method) == 1 &&
          quillmere::social_auth::ascii_lower(method) == "s256");
}

void check_callback_rules(std::string_view text) {
  std::string_view query = query_after(text, kAddresses.callback_address() + "?");
  auto pairs = pairs_of(query);
  for (const auto& p : pairs) {
    std::string name = quillmere::social_auth::unicode_lower(p.name);
    require(name != "id_token" && name != "access_token" && name != "refresh_token" &&
            name != "provider_token" && name != "provider_refresh_token");
  }
  std::string code, error;
  bool code_holds = count(pairs, "code", &code) == 1 && not_blank(code);
  bool single_error = count(pairs, "error", &error) == 1;
  // A single code, or a single error, never a code beside an error with text.
  require(code_holds || (single_error && not_blank(error)));
  if (code_holds && single_error) require(error.empty());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  namespace sa = quillmere::social_auth;
  std::string text(reinterpret_cast<const char*>(data), size);

  if (!sa::validate_callback_url(text, kAddresses) && sa::valid_callback_url(text, kAddresses)) {
    check_callback_rules(text);
  }
  if (sa::valid_google_authorization_url(sa::trim_white_space(text), kAddresses) &&
      sa::valid_authorization_url(text, kAddresses)) {
    check_authorization_rules(text);
  }

  // The command's argument checks, on the input as JSON and as each argument's text.
  std::string valid = sa::valid_utf8(text);
  std::vector<json> requests = {json::parse(text, nullptr, false),
                                {{"provider", "google"}, {"authorizationUrl", valid}},
                                {{"provider", "apple"}, {"nonce", valid}},
                                {{"provider", valid}, {"nonce", std::string(64, 'a')}}};
  for (const json& args : requests) {
    if (args.is_discarded()) continue;
    sa::RequestCheck check = check_request(args, kAddresses);
    if (!check.request) continue;
    require(json::parse(check.request->text) == args);
    const std::string& provider = check.request->provider;
    require(provider == "google" || provider == "apple");
    if (provider == "apple") {
      std::string_view nonce = sa::trim_white_space(args["nonce"].get_ref<const std::string&>());
      require(nonce.size() == 64 && nonce.find_first_not_of("0123456789abcdef") == std::string_view::npos);
    } else {
      const std::string& address = args["authorizationUrl"].get_ref<const std::string&>();
      if (sa::valid_authorization_url(address, kAddresses)) check_authorization_rules(address);
    }
  }

  // Whatever answer the command lets through for Google carries an address both sides accept.
  sa::SignInReply reply = sa::read_answer("google", {sa::BridgeAnswer::End::answered, text}, kAddresses);
  if (reply.ok) {
    const std::string& callback = reply.payload["callbackUrl"].get_ref<const std::string&>();
    require(!sa::validate_callback_url(callback, kAddresses));
    if (sa::valid_callback_url(callback, kAddresses)) check_callback_rules(callback);
  }
  return 0;
}
