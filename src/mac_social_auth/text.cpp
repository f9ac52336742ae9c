/*
 * UTF-8 helpers built on GLib: trimming a fixed set of white-space code points from both ends, a
 * blank test, repair of ill-formed bytes, lowercasing, and a lowercase hex check. Trimming decodes
 * one code point at a time from each end. It stops at the first sequence that does not decode, so
 * ill-formed bytes are kept rather than trimmed.
 */
#include "quillmere/mac_social_auth/text.hpp"

#include <glib.h>

namespace quillmere::social_auth {

namespace {

bool is_white_space(gunichar c) {
  switch (c) {
    case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x20: case 0x85: case 0xA0:
    case 0x1680: case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000: case 0xFEFF:
      return true;
    default:
      return c >= 0x2000 && c <= 0x200A;
  }
}

// The code point that starts at `pos`, and its length in bytes; ill-formed bytes give none.
bool decode_at(std::string_view text, size_t pos, gunichar& c, size_t& length) {
  const gchar* start = text.data() + pos;
  gunichar value = g_utf8_get_char_validated(start, static_cast<gssize>(text.size() - pos));
  // GLib gives -1 for an ill-formed sequence and -2 for one cut short by the end of the view.
  if (value == static_cast<gunichar>(-1) || value == static_cast<gunichar>(-2)) return false;
  c = value;
  length = static_cast<size_t>(g_utf8_next_char(start) - start);
  return true;
}

// The start of the code point that ends at `end`, walking back over continuation bytes.
size_t start_before(std::string_view text, size_t end) {
  // Backs up at most three times, so the code point it finds is at most four bytes long, the UTF-8
  // maximum. If it stops on a continuation byte, decode_at refuses that byte and trimming ends.
  size_t pos = end - 1;
  while (pos > 0 && end - pos < 4 && (static_cast<unsigned char>(text[pos]) & 0xC0) == 0x80) --pos;
  return pos;
}

}  // namespace

std::string_view trim_white_space(std::string_view text) {
  size_t begin = 0;
  gunichar c = 0;
  size_t length = 0;
  while (begin < text.size() && decode_at(text, begin, c, length) && is_white_space(c)) begin += length;
  size_t end = text.size();
  while (end > begin) {
    size_t start = start_before(text, end);
    // A code point counts only if it decodes at `start` and ends exactly at `end`. For example,
    // take "ab" followed by a no-break space (bytes C2 A0), with end at 4: start is 2 and length
    // is 2, so end becomes 2 and the result is "ab".
    if (start < begin || !decode_at(text, start, c, length) || start + length != end ||
        !is_white_space(c)) {
      break;
    }
    end = start;
  }
  return text.substr(begin, end - begin);
}

bool is_blank(std::string_view text) { return trim_white_space(text).empty(); }

std::string valid_utf8(std::string_view bytes) {
  if (g_utf8_validate_len(bytes.data(), static_cast<gsize>(bytes.size()), nullptr)) {
    return std::string(bytes);
  }
  gchar* repaired = g_utf8_make_valid(bytes.data(), static_cast<gssize>(bytes.size()));
  std::string result(repaired);
  g_free(repaired);
  return result;
}

std::string ascii_lower(std::string_view text) {
  std::string result(text);
  for (char& c : result) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return result;
}

std::string unicode_lower(std::string_view text) {
  std::string valid = valid_utf8(text);
  gchar* lowered = g_utf8_strdown(valid.data(), static_cast<gssize>(valid.size()));
  std::string result(lowered);
  g_free(lowered);
  return result;
}

bool is_sha256_hex(std::string_view text) {
  // Exactly 64 characters from 0-9 and a-f; uppercase hex is refused.
  if (text.size() != 64) return false;
  for (char c : text) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

}  // namespace quillmere::social_auth
