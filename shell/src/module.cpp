/*
 * Builds one argument-error message from a key, a command and a problem, in that order, for a
 * module to send as a refusal.
 */
#include <quillmere/shell/module.hpp>

namespace quillmere::shell {

std::string invalid_args(std::string_view key, std::string_view command, std::string_view problem) {
  std::string text = "invalid args `";
  text += key;
  text += "` for command `";
  text += command;
  text += "`: ";
  text += problem;
  return text;
}

}  // namespace quillmere::shell
