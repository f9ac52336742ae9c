// Save panels that answer from a script instead of a reader: for tests only.
#pragma once

#include <cstddef>
#include <deque>
#include <filesystem>
#include <mutex>
#include <optional>
#include <vector>

#include "quillmere/requests/save_panel.hpp"

namespace quillmere::requests {

// Answers each showing with the next queued choice; a showing that finds no queued choice stays
// open until the test answers it with `answer_open`. Records every showing's settings.
class ScriptedSavePanel final : public SavePanel {
 public:
  using Choice = std::optional<std::filesystem::path>;  // nothing: the reader cancelled

  void queue_choice(Choice choice);
  // Closes the `index`-th panel that is still open (0 = the oldest) with `choice`.
  void answer_open(std::size_t index, Choice choice);

  std::vector<SavePanelSettings> shown() const;
  std::size_t open_count() const;

  void show(const SavePanelSettings& settings, SavePanelDone done) override;

 private:
  mutable std::mutex mutex_;
  std::deque<Choice> queued_;
  std::vector<SavePanelDone> open_;
  std::vector<SavePanelSettings> shown_;
};

// The panel of a test build run under QUILLMERE_TEST_SAVE_PANEL=<answer file>. At every showing
// it reads the answer file, a JSON object {"choose": "/absolute/path"} or {"choose": null}
// (cancel), answers with it, and appends the showing's settings as one JSON line to
// "<answer file>.log". An unreadable answer file counts as a cancel.
class AnswerFileSavePanel final : public SavePanel {
 public:
  explicit AnswerFileSavePanel(std::filesystem::path answer_file);
  void show(const SavePanelSettings& settings, SavePanelDone done) override;

 private:
  std::filesystem::path answer_file_;
};

}  // namespace quillmere::requests
