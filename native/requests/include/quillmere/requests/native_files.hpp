// Saving an export: the name and size checks, the save panel, and the atomic write.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "quillmere/requests/save_panel.hpp"

namespace quillmere::requests {

inline constexpr std::size_t kMaxExportBytes = 20'971'520;
inline constexpr std::string_view kInvalidExportFile = "Invalid export file.";

struct SaveFailure {
  std::string message;
};

// true: written; false: the reader did not save; SaveFailure: refused or not written.
using SaveResult = std::variant<bool, SaveFailure>;

// `text` without Unicode white space (line breaks included) at either end.
std::string_view trim_white_space(std::string_view text);

// Whether a suggested name and content may be offered: the name is not empty, names no folder
// (no "/", not "." or ".."), has no backslash or NUL, and the content is at most kMaxExportBytes.
bool is_allowed_export(std::string_view filename, std::string_view content);

// Checks the name and size (answering SaveFailure{kInvalidExportFile} without a panel), shows the
// save panel and writes `content` atomically to the chosen file. Runs on the main loop;
// `completion` is called once.
void save_text(std::string content, std::string filename, SavePanel& panel,
               std::function<void(SaveResult)> completion);

}  // namespace quillmere::requests
