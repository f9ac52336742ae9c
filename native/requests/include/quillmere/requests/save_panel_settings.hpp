// The save panel's settings for a suggested file name.
#pragma once

#include <string_view>

#include "quillmere/requests/save_panel.hpp"

namespace quillmere::requests {

inline constexpr std::string_view kSavePanelTitle = "儲存 Quillmere 檔案";

// The name's extension without the dot ("json" for "notes.json"); empty when the name has none
// (also for ".profile" and "notes.").
std::string_view file_extension(std::string_view filename);

// The one file type offered for `filename`: the content type registered for its extension, a
// pattern-only type for an extension nobody registered, plain text when there is no extension.
SavePanelFilter filter_for_name(std::string_view filename);

SavePanelSettings save_panel_settings(std::string_view filename);

}  // namespace quillmere::requests
