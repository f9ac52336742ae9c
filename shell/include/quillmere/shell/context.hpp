// Everything the shell needs to run one program, fixed before the event loop starts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <quillmere/shell/embedded_files.hpp>
#include <quillmere/shell/permissions.hpp>
#include <quillmere/shell/window.hpp>

namespace quillmere::shell {

struct Version {
  unsigned major = 0, minor = 0, patch = 0;
  std::string pre_release;
  std::string build;

  // Parses "MAJOR.MINOR.PATCH[-PRE][+BUILD]"; nothing when the text is not a semantic version.
  static std::optional<Version> parse(std::string_view text);
  std::string to_string() const;
};

struct Identity {
  std::string product_name;
  Version version;
  std::string identifier;
  std::string description;
  std::string publisher;
  std::string program_name;
  std::string dev_url;  // only a development run loads it
  std::string frontend_dist;
  std::vector<std::string> bundle_icons;
};

struct Icon {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  // width * height * 4 bytes, row by row
};

struct Context {
  Identity identity;
  std::vector<WindowConfig> windows;
  std::optional<std::string> content_security_policy;  // none: the shell adds no policy
  Icon default_icon;
  EmbeddedFiles assets;
  PermissionList permissions;
};

}  // namespace quillmere::shell
