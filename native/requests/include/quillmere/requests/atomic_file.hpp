// Replacing a file's content whole or not at all.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quillmere::requests {

// Writes `content` to a new temporary file in the target's folder, flushes it to disk and renames
// it over `target`. Readers of `target` see either its old content or the new one, never a part.
// A symbolic link is written through: the file it leads to (followed link by link, and created
// when the link dangles) is replaced, and the link stays. A file that is replaced keeps its
// permissions (without set-user-ID and set-group-ID) and its owner and group where the process
// may give them. On failure the temporary file is removed, `target` is left as it was, and the
// failure's description is returned.
std::optional<std::string> write_file_atomically(const std::filesystem::path& target,
                                                 std::string_view content);

}  // namespace quillmere::requests
