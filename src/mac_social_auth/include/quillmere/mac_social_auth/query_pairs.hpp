// The two ways the sign-in rules decode a query, and the "exactly one" lookup over the result.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillmere::social_auth {

struct QueryPair {
  std::string name;
  std::optional<std::string> value;  // none: the piece had no "=" (component decoding only)
};

using QueryPairs = std::vector<QueryPair>;

// application/x-www-form-urlencoded: split at "&", skip empty pieces, split each at its first
// "=", "+" becomes a space, percent escapes are undone (a "%" without two hex digits stays as
// it is), ill-formed UTF-8 is replaced. A piece without "=" gets the empty value.
QueryPairs form_decode(std::string_view query);

// RFC 3986 query items: split at "&", split each at its first "=", percent escapes undone and
// nothing else ("+" stays "+"); a piece without "=" has no value. An empty query has no items.
QueryPairs component_decode(std::string_view encoded_query);

// The only pair named `name` (compared exactly); none when it is absent or repeated.
const QueryPair* exactly_one(const QueryPairs& pairs, std::string_view name);

}  // namespace quillmere::social_auth
