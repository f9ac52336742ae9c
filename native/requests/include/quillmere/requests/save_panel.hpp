// The system save panel, behind an interface so that tests can script the reader's choice.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quillmere::requests {

// The one file type the panel offers.
struct SavePanelFilter {
  std::string name;                   // shown to the reader, e.g. "JSON document"
  std::string content_type;           // a registered content type, or empty for an unknown extension
  std::vector<std::string> patterns;  // e.g. {"*.json"}; empty for plain text without an extension

  bool operator==(const SavePanelFilter&) const = default;
};

struct SavePanelSettings {
  std::string title;
  std::string suggested_name;
  bool can_create_folders = true;
  SavePanelFilter filter;
};

// The reader's choice: the chosen file, or nothing when the panel was cancelled (or closed with
// OK but without a file).
using SavePanelDone = std::function<void(std::optional<std::filesystem::path>)>;

class SavePanel {
 public:
  virtual ~SavePanel() = default;
  // Shows the panel and returns at once; `done` is called once, on the main loop, when the panel
  // closes. Called on the main loop.
  virtual void show(const SavePanelSettings& settings, SavePanelDone done) = 0;
};

// The GTK implementation: GtkFileChooserNative, modal and transient for the main window.
class GtkSavePanel final : public SavePanel {
 public:
  void show(const SavePanelSettings& settings, SavePanelDone done) override;
};

}  // namespace quillmere::requests
