/*
 * Validates a save request, shows the save panel with settings derived from the file name, and
 * writes the text to the chosen path. trim_white_space decodes UTF-8 by hand so that Unicode
 * spaces are trimmed as well as ASCII ones.
 */
#include "quillmere/requests/native_files.hpp"

#include <memory>
#include <utility>

#include "quillmere/requests/atomic_file.hpp"
#include "quillmere/requests/save_panel_settings.hpp"

namespace quillmere::requests {
namespace {

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
         c == 0x205F || c == 0x3000 || c == 0xFEFF;
}

// Decodes the code point starting at `text[i]` (valid UTF-8) and returns its length in bytes.
std::size_t decode(std::string_view text, std::size_t i, char32_t& c) {
  const auto b = static_cast<unsigned char>(text[i]);
  // The length comes from the lead byte: below 0x80 it is one byte, below 0xE0 two, below 0xF0
  // three, and otherwise four. A sequence cut off by the end of the text is read as a single byte.
  std::size_t length = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
  if (i + length > text.size()) length = 1;
  // The mask keeps the lead byte's payload bits. For length 2 it is 0xFF >> 3 = 0x1F, so "é" (C3
  // A9) gives 0x03, and the loop then makes (0x03 << 6) | 0x29 = 0xE9.
  c = length == 1 ? b : b & (0xFF >> (length + 1));
  for (std::size_t k = 1; k < length; ++k) c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
  return length;
}

}  // namespace

// Strips white space at both ends code point by code point, so U+3000 and U+00A0 go as well as
// ASCII spaces. Text made only of white space yields an empty view into `text`.
std::string_view trim_white_space(std::string_view text) {
  char32_t c = 0;
  std::size_t begin = 0;
  while (begin < text.size()) {
    const auto length = decode(text, begin, c);
    if (!is_white_space(c)) break;
    begin += length;
  }
  std::size_t end = text.size();
  while (end > begin) {
    // Steps back from the last byte over continuation bytes (10xxxxxx) to the lead byte, so a
    // trailing three-byte U+3000 is decoded and dropped whole.
    std::size_t start = end - 1;
    while (start > begin && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
    decode(text, start, c);
    if (!is_white_space(c)) break;
    end = start;
  }
  return text.substr(begin, end - begin);
}

// The length-3 view includes the NUL, so names containing '/', '\\' or an embedded NUL are
// refused. Empty, "." and ".." names are refused too, as is content over kMaxExportBytes.
bool is_allowed_export(std::string_view filename, std::string_view content) {
  return !filename.empty() && filename != "." && filename != ".." &&
         filename.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos &&
         content.size() <= kMaxExportBytes;
}

void save_text(std::string content, std::string filename, SavePanel& panel,
               std::function<void(SaveResult)> completion) {
  // An invalid export fails at once, before any panel is shown, and the completion runs before
  // save_text returns.
  if (!is_allowed_export(filename, content)) {
    completion(SaveFailure{std::string(kInvalidExportFile)});
    return;
  }
  // The text is held by a shared pointer, so copies of the panel's callback share one string
  // instead of each holding its own.
  auto shared_content = std::make_shared<const std::string>(std::move(content));
  panel.show(save_panel_settings(filename),
             [shared_content, completion = std::move(completion)](std::optional<std::filesystem::path> chosen) {
               // A cancelled panel, or one closed with an empty path, reports `false`: not saved,
               // but not a failure.
               if (!chosen || chosen->empty()) {
                 completion(false);
                 return;
               }
               if (auto failure = write_file_atomically(*chosen, *shared_content)) {
                 completion(SaveFailure{std::move(*failure)});
                 return;
               }
               completion(true);
             });
}

}  // namespace quillmere::requests
