/*
 * Implements the two test panels. ScriptedSavePanel keeps its queued choices, open callbacks and
 * recorded settings under one mutex. It calls each callback only after releasing the mutex, so a
 * callback may call back into the panel without deadlocking. AnswerFileSavePanel keeps no state
 * between showings: it logs the settings, rereads the answer file and answers before show returns.
 */
#include "quillmere/requests/scripted_save_panel.hpp"

#include <fstream>
#include <stdexcept>
#include <utility>

#include <nlohmann/json.hpp>

namespace quillmere::requests {

void ScriptedSavePanel::queue_choice(Choice choice) {
  std::lock_guard lock(mutex_);
  queued_.push_back(std::move(choice));
}

// Throws std::out_of_range for an index past the open panels. The callback is removed before it
// runs, so after index 0 is answered, the panel that was index 1 becomes index 0.
void ScriptedSavePanel::answer_open(std::size_t index, Choice choice) {
  SavePanelDone done;
  {
    std::lock_guard lock(mutex_);
    if (index >= open_.size()) throw std::out_of_range("no such open save panel");
    done = std::move(open_[index]);
    open_.erase(open_.begin() + static_cast<std::ptrdiff_t>(index));
  }
  done(std::move(choice));
}

std::vector<SavePanelSettings> ScriptedSavePanel::shown() const {
  std::lock_guard lock(mutex_);
  return shown_;
}

std::size_t ScriptedSavePanel::open_count() const {
  std::lock_guard lock(mutex_);
  return open_.size();
}

void ScriptedSavePanel::show(const SavePanelSettings& settings, SavePanelDone done) {
  Choice choice;
  {
    std::lock_guard lock(mutex_);
    // Settings are recorded for every showing, whether or not a choice was queued.
    shown_.push_back(settings);
    if (queued_.empty()) {
      open_.push_back(std::move(done));
      return;
    }
    choice = std::move(queued_.front());
    queued_.pop_front();
  }
  done(std::move(choice));
}

AnswerFileSavePanel::AnswerFileSavePanel(std::filesystem::path answer_file)
    : answer_file_(std::move(answer_file)) {}

void AnswerFileSavePanel::show(const SavePanelSettings& settings, SavePanelDone done) {
  const nlohmann::json shown = {
      {"title", settings.title},
      {"suggestedName", settings.suggested_name},
      {"canCreateFolders", settings.can_create_folders},
      {"filter",
       {{"name", settings.filter.name},
        {"contentType", settings.filter.content_type},
        {"patterns", settings.filter.patterns}}},
  };
  // The log stream is a temporary, closed at the end of this statement, so each line is flushed
  // before the answer is read.
  std::ofstream(answer_file_.string() + ".log", std::ios::app)
      << shown.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';

  std::optional<std::filesystem::path> choice;
  std::ifstream in(answer_file_);
  // Parsing without exceptions turns a missing or malformed file into a discarded value. That
  // value, a null, or any non-string choose leaves the choice empty, which means cancel.
  const auto answer = nlohmann::json::parse(in, nullptr, false);
  if (answer.is_object() && answer.contains("choose") && answer["choose"].is_string()) {
    choice = answer["choose"].get<std::string>();
  }
  done(std::move(choice));
}

}  // namespace quillmere::requests
