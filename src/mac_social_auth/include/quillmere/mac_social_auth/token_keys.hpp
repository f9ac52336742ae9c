#pragma once

#include <array>
#include <string_view>

namespace quillmere::social_auth {

// Query names that would carry a token; a callback address holding any of them is refused.
inline constexpr std::array<std::string_view, 5> kTokenKeys = {
    "id_token", "access_token", "refresh_token", "provider_token", "provider_refresh_token"};

inline bool is_token_key(std::string_view lowered_name) {
  for (auto key : kTokenKeys) {
    if (key == lowered_name) return true;
  }
  return false;
}

}  // namespace quillmere::social_auth
