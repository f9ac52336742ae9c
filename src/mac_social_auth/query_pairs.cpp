/*
 * Turns a raw query string into an ordered list of name/value pairs in two ways. form_decode reads
 * '+' as a space, skips empty pieces and gives a piece without '=' an empty value.
 * component_decode keeps '+', keeps empty pieces and leaves the value unset when '=' is missing.
 * Both split on '&' through split_pieces and percent-decode each side, and exactly_one then picks
 * a name only when it occurs once.
 */
#include "quillmere/mac_social_auth/query_pairs.hpp"

#include "quillmere/mac_social_auth/text.hpp"

namespace quillmere::social_auth {

namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A '%' becomes a byte only when two hex digits follow, so "%zz" or a trailing "%4" stay as
// written. The bytes then go through valid_utf8, and the tests expect a lone %FF to come out as
// U+FFFD.
std::string percent_decode(std::string_view text, bool plus_as_space) {
  std::string bytes;
  bytes.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '%' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 && hex_value(text[i + 2]) >= 0) {
      bytes.push_back(static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2])));
      i += 2;
    } else if (c == '+' && plus_as_space) {
      bytes.push_back(' ');
    } else {
      bytes.push_back(c);
    }
  }
  return valid_utf8(bytes);
}

template <typename OnPiece>
void split_pieces(std::string_view query, OnPiece on_piece) {
  // Every piece is reported, empty ones too: "a&&b" gives "a", "", "b", and an empty query gives
  // one empty piece.
  size_t start = 0;
  while (true) {
    size_t end = query.find('&', start);
    on_piece(query.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
}

}  // namespace

QueryPairs form_decode(std::string_view query) {
  QueryPairs pairs;
  split_pieces(query, [&](std::string_view piece) {
    if (piece.empty()) return;
    size_t eq = piece.find('=');
    // Only the first '=' splits, so "c=%41%zz=" yields the value "A%zz=".
    std::string_view name = piece.substr(0, eq);
    std::string_view value = eq == std::string_view::npos ? std::string_view() : piece.substr(eq + 1);
    pairs.push_back({percent_decode(name, true), percent_decode(value, true)});
  });
  return pairs;
}

QueryPairs component_decode(std::string_view encoded_query) {
  QueryPairs pairs;
  // Without this early return, the single empty piece would add a pair with an empty name.
  if (encoded_query.empty()) return pairs;
  split_pieces(encoded_query, [&](std::string_view piece) {
    size_t eq = piece.find('=');
    if (eq == std::string_view::npos) {
      pairs.push_back({percent_decode(piece, false), std::nullopt});
    } else {
      pairs.push_back({percent_decode(piece.substr(0, eq), false),
                       percent_decode(piece.substr(eq + 1), false)});
    }
  });
  return pairs;
}

// Names compare exactly, so "A" never matches "a". A second match returns null, so a repeated name
// reads as absent. The pointer is valid only while pairs lives unchanged.
const QueryPair* exactly_one(const QueryPairs& pairs, std::string_view name) {
  const QueryPair* found = nullptr;
  for (const auto& pair : pairs) {
    if (pair.name != name) continue;
    if (found) return nullptr;
    found = &pair;
  }
  return found;
}

}  // namespace quillmere::social_auth
