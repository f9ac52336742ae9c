// The GTK window with its web view, as built-in window queries see it.
#pragma once

#include <gtk/gtk.h>

#include <quillmere/shell/window.hpp>

namespace quillmere::shell::gtk {

class GtkWindowHandle final : public WindowHandle {
 public:
  GtkWindowHandle(std::string label, GtkWindow* window, GtkWidget* content)
      : label_(std::move(label)), window_(window), content_(content) {}

  std::string label() const override { return label_; }
  std::string title() const override;
  PhysicalSize inner_size() const override;
  PhysicalSize outer_size() const override;
  PhysicalPosition inner_position() const override;
  PhysicalPosition outer_position() const override;
  double scale_factor() const override;
  bool is_focused() const override;
  bool is_visible() const override;
  bool is_maximized() const override;
  bool is_minimized() const override;
  bool is_fullscreen() const override;
  bool is_resizable() const override;
  bool is_decorated() const override;

 private:
  GdkWindowState state() const;

  std::string label_;
  GtkWindow* window_;
  GtkWidget* content_;  // fills the window: the web view's area
};

}  // namespace quillmere::shell::gtk
