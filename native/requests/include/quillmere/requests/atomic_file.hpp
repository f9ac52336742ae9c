// Replacing a file's content whole or not at all.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quillmere::requests {

// Writes `content` to a new temporary file in the target's folder, flushes it to disk and renames
// it over `target`. Readers of `target` see either its old content or the new one, never a part.
// On failure the temporary file is removed, `target` is left as it was, and the failure's
// description is returned.
std::optional<std::string> write_file_atomically(const std::filesystem::path& target,
                                                 std::string_view content);

}  // namespace quillmere::requests
