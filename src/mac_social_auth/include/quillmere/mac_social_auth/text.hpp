// Text helpers shared by the sign-in rules: Unicode white-space trimming, UTF-8 repair, the
// two kinds of lower-casing the rules use, and the check of a SHA-256 nonce.
#pragma once

#include <string>
#include <string_view>

namespace quillmere::social_auth {

// Removes Unicode white space (the White_Space property, plus U+FEFF) at both ends of UTF-8 text.
std::string_view trim_white_space(std::string_view text);
bool is_blank(std::string_view text);

// The text with every ill-formed UTF-8 sequence replaced by U+FFFD.
std::string valid_utf8(std::string_view bytes);

// ASCII letters lower-cased, every other byte kept.
std::string ascii_lower(std::string_view text);
// Full Unicode lower-casing of UTF-8 text (ill-formed sequences are replaced first).
std::string unicode_lower(std::string_view text);

// Whether `text` is exactly 64 lower-case hexadecimal digits (a SHA-256 digest as hex).
bool is_sha256_hex(std::string_view text);

}  // namespace quillmere::social_auth
