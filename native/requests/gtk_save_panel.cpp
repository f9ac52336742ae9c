#include <gtk/gtk.h>

#include <utility>

#include "quillmere/requests/save_panel.hpp"

namespace quillmere::requests {
namespace {

void forget_done(gpointer data, GClosure*) { delete static_cast<SavePanelDone*>(data); }

// The application's main window (the shell gives it the role "main"), or the active window when
// there is none; null without either.
GtkWindow* parent_window() {
  GtkWindow* main = nullptr;
  GtkWindow* active = nullptr;
  GList* windows = gtk_window_list_toplevels();
  for (GList* item = windows; item; item = item->next) {
    GtkWindow* window = GTK_WINDOW(item->data);
    if (gtk_window_get_window_type(window) != GTK_WINDOW_TOPLEVEL || !gtk_widget_get_visible(GTK_WIDGET(window)))
      continue;
    if (!main && g_strcmp0(gtk_window_get_role(window), "main") == 0) main = window;
    if (!active && gtk_window_is_active(window)) active = window;
  }
  g_list_free(windows);
  return main ? main : active;
}

void on_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  auto& pending = *static_cast<SavePanelDone*>(data);
  if (!pending) return;
  const SavePanelDone done = std::exchange(pending, nullptr);

  std::optional<std::filesystem::path> chosen;
  if (response == GTK_RESPONSE_ACCEPT) {
    if (GFile* file = gtk_file_chooser_get_file(GTK_FILE_CHOOSER(dialog))) {
      if (gchar* path = g_file_get_path(file)) {
        chosen = std::filesystem::path(path);
        g_free(path);
      }
      g_object_unref(file);
    }
  }
  gtk_native_dialog_destroy(dialog);
  g_object_unref(dialog);  // the reference taken in show(); the emission holds its own
  done(std::move(chosen));
}

}  // namespace

void GtkSavePanel::show(const SavePanelSettings& settings, SavePanelDone done) {
  // Transient for the main window and modal: the panel stays in front of the window it saves from.
  GtkFileChooserNative* panel = gtk_file_chooser_native_new(
      settings.title.c_str(), parent_window(), GTK_FILE_CHOOSER_ACTION_SAVE, nullptr, nullptr);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(panel);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(panel), TRUE);
  gtk_file_chooser_set_current_name(chooser, settings.suggested_name.c_str());
  gtk_file_chooser_set_create_folders(chooser, settings.can_create_folders);
  gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);

  GtkFileFilter* filter = gtk_file_filter_new();
  gtk_file_filter_set_name(filter, settings.filter.name.c_str());
  if (!settings.filter.content_type.empty()) {
    gtk_file_filter_add_mime_type(filter, settings.filter.content_type.c_str());
  }
  for (const auto& pattern : settings.filter.patterns) gtk_file_filter_add_pattern(filter, pattern.c_str());
  gtk_file_chooser_add_filter(chooser, filter);

  g_signal_connect_data(panel, "response", G_CALLBACK(on_response), new SavePanelDone(std::move(done)),
                        forget_done, GConnectFlags{});
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(panel));
}

}  // namespace quillmere::requests
