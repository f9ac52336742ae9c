// The window as the shell creates it (WindowConfig) and as built-in commands query it
// (WindowHandle, implemented by each backend).
#pragma once

#include <string>

namespace quillmere::shell {

struct WindowConfig {
  std::string label = "main";
  std::string url = "index.html";  // below the application's scheme
  std::string title;
  int width = 800;                 // logical points
  int height = 600;
  int min_width = 0;               // 0: no minimum
  int min_height = 0;
  bool resizable = true;
  bool visible = true;
  bool focus = true;
  bool decorations = true;
  // The title bar lies over the page: the web view fills the whole window and the window
  // buttons float over its top-left corner.
  bool overlay_title_bar = false;
  bool hidden_title = false;       // the title is set but not drawn
  bool drag_drop_enabled = true;   // the shell keeps file drags over the web view
  // Appended to the web view's user agent as "{name}/{version}" when the name is not empty, so
  // the page can tell the desktop program apart from a browser.
  std::string user_agent_name;
  std::string user_agent_version;
};

struct PhysicalSize {
  int width = 0;
  int height = 0;
};

struct PhysicalPosition {
  int x = 0;
  int y = 0;
};

class WindowHandle {
 public:
  virtual ~WindowHandle() = default;
  virtual std::string label() const = 0;
  virtual std::string title() const = 0;
  virtual PhysicalSize inner_size() const = 0;
  virtual PhysicalSize outer_size() const = 0;
  virtual PhysicalPosition inner_position() const = 0;
  virtual PhysicalPosition outer_position() const = 0;
  virtual double scale_factor() const = 0;
  virtual bool is_focused() const = 0;
  virtual bool is_visible() const = 0;
  virtual bool is_maximized() const = 0;
  virtual bool is_minimized() const = 0;
  virtual bool is_fullscreen() const = 0;
  virtual bool is_resizable() const = 0;
  virtual bool is_decorated() const = 0;
};

}  // namespace quillmere::shell
