#include <gtk/gtk.h>

#include <utility>

#include "quillmere/requests/save_panel.hpp"

namespace quillmere::requests {
namespace {

void forget_done(gpointer data, GClosure*) { delete static_cast<SavePanelDone*>(data); }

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
  GtkFileChooserNative* panel = gtk_file_chooser_native_new(
      settings.title.c_str(), nullptr, GTK_FILE_CHOOSER_ACTION_SAVE, nullptr, nullptr);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(panel);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(panel), FALSE);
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
