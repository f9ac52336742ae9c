/*
 * Reads a GTK window's title, geometry and state for GtkWindowHandle. Sizes and positions are
 * reported in physical pixels, by multiplying GTK's logical values by the scale factor. Queries
 * that need the underlying GdkWindow fall back while the window has none: to the inner size, a
 * zero position or an empty state.
 */
#include "gtk_window.hpp"

namespace quillmere::shell::gtk {

std::string GtkWindowHandle::title() const {
  const char* title = gtk_window_get_title(window_);
  return title ? title : "";
}

double GtkWindowHandle::scale_factor() const { return gtk_widget_get_scale_factor(GTK_WIDGET(window_)); }

PhysicalSize GtkWindowHandle::inner_size() const {
  // The content widget's allocation is in logical pixels, so an 800×600 allocation at scale 2
  // reports 1600×1200.
  const int scale = gtk_widget_get_scale_factor(content_);
  return {gtk_widget_get_allocated_width(content_) * scale, gtk_widget_get_allocated_height(content_) * scale};
}

PhysicalSize GtkWindowHandle::outer_size() const {
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window_));
  if (!gdk) return inner_size();
  GdkRectangle frame{};
  // Frame extents cover the window manager's decorations as well as the content, unlike
  // inner_size.
  gdk_window_get_frame_extents(gdk, &frame);
  const int scale = gdk_window_get_scale_factor(gdk);
  return {frame.width * scale, frame.height * scale};
}

PhysicalPosition GtkWindowHandle::inner_position() const {
  GdkWindow* gdk = gtk_widget_get_window(content_);
  if (!gdk) return {};
  int x = 0, y = 0;
  gdk_window_get_origin(gdk, &x, &y);
  GtkAllocation allocation;
  gtk_widget_get_allocation(content_, &allocation);
  // A widget without its own GdkWindow draws into its parent's, whose origin lies further up, so
  // the widget's allocation offset is added.
  if (!gtk_widget_get_has_window(content_)) {
    x += allocation.x;
    y += allocation.y;
  }
  const int scale = gdk_window_get_scale_factor(gdk);
  return {x * scale, y * scale};
}

PhysicalPosition GtkWindowHandle::outer_position() const {
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window_));
  if (!gdk) return {};
  GdkRectangle frame{};
  gdk_window_get_frame_extents(gdk, &frame);
  const int scale = gdk_window_get_scale_factor(gdk);
  return {frame.x * scale, frame.y * scale};
}

// An empty state while no GdkWindow exists makes is_minimized and is_fullscreen report false.
GdkWindowState GtkWindowHandle::state() const {
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window_));
  return gdk ? gdk_window_get_state(gdk) : GdkWindowState{};
}

bool GtkWindowHandle::is_focused() const { return gtk_window_is_active(window_); }
bool GtkWindowHandle::is_visible() const { return gtk_widget_get_visible(GTK_WIDGET(window_)); }
bool GtkWindowHandle::is_maximized() const { return gtk_window_is_maximized(window_); }
bool GtkWindowHandle::is_minimized() const { return (state() & GDK_WINDOW_STATE_ICONIFIED) != 0; }
bool GtkWindowHandle::is_fullscreen() const { return (state() & GDK_WINDOW_STATE_FULLSCREEN) != 0; }
bool GtkWindowHandle::is_resizable() const { return gtk_window_get_resizable(window_); }
bool GtkWindowHandle::is_decorated() const { return gtk_window_get_decorated(window_); }

}  // namespace quillmere::shell::gtk
