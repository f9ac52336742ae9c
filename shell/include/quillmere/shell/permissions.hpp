// What the page may call among the shell's built-in commands.
//
// Built-in commands are named "plugin:{module}|{command}". Every call is checked against the
// list before it runs: an entry must name the module and command, match the calling window's
// label, and hold for the calling context (the application's own pages). Commands of the
// application itself (handed to the CommandHandler) are not checked.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillmere::shell {

// A glob over text where "*" stands for any run of characters.
bool glob_match(std::string_view pattern, std::string_view text);

// Address patterns limiting which addresses a command may act on.
struct UrlScope {
  std::vector<std::string> allow;
  std::vector<std::string> deny;
  // Whether `url` parses as an absolute address and, normalised, matches an allow pattern and no
  // deny pattern.
  bool permits(std::string_view url) const;
};

enum class PageContext { local, remote };

struct Permission {
  std::string module;
  std::string command;
  std::vector<std::string> windows{"main"};  // window label patterns
  PageContext context = PageContext::local;
  std::optional<UrlScope> scope;
};

struct CallSite {
  std::string window_label;
  PageContext context = PageContext::local;
};

// The full name of a built-in command as pages call it.
std::string builtin_command_name(std::string_view module, std::string_view command);

class PermissionList {
 public:
  PermissionList() = default;
  explicit PermissionList(std::vector<Permission> entries) : entries_(std::move(entries)) {}

  // The matching entry, or the refusal "Command {full name} not allowed by ACL".
  struct Decision {
    const Permission* granted = nullptr;
    std::string refusal;
  };
  Decision check(const CallSite& site, std::string_view module, std::string_view command) const;

  std::size_t size() const { return entries_.size(); }
  const std::vector<Permission>& entries() const { return entries_; }

 private:
  std::vector<Permission> entries_;
};

// The shell's default permission set of its core modules (app, event, image, menu, path,
// resources, tray, webview, window), granted to the given windows.
std::vector<Permission> core_default_permissions(const std::vector<std::string>& windows);

}  // namespace quillmere::shell
