// The GTK save panel under a real (virtual) display: its settings, its place over the main window,
// and the reader's choice or cancel reaching the completion.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <optional>

#include <quillmere/requests/save_panel.hpp>
#include <quillmere/requests/save_panel_settings.hpp>

#include "bridge_harness.hpp"

namespace quillmere::testing {
namespace {

// Scans the top-level windows and keeps the last visible file chooser. Only the list is freed, not
// the windows in it.
GtkFileChooserDialog* find_open_panel() {
  GtkFileChooserDialog* found = nullptr;
  GList* windows = gtk_window_list_toplevels();
  for (GList* item = windows; item; item = item->next) {
    if (GTK_IS_FILE_CHOOSER_DIALOG(item->data) && gtk_widget_get_visible(GTK_WIDGET(item->data))) {
      found = GTK_FILE_CHOOSER_DIALOG(item->data);
    }
  }
  g_list_free(windows);
  return found;
}

class GtkSavePanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Without a display GTK cannot start, so the test is skipped instead of failing.
    if (!gtk_init_check(nullptr, nullptr)) GTEST_SKIP() << "no display";
  }
  void TearDown() override {
    if (main_window) gtk_widget_destroy(main_window);
  }
  // A window as the shell makes it: a visible top-level window with the role "main".
  GtkWindow* open_main_window() {
    // The main window is given the role "main"; the first test expects the panel to be transient
    // for this window.
    main_window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_role(GTK_WINDOW(main_window), "main");
    gtk_widget_show(main_window);
    return GTK_WINDOW(main_window);
  }
  // Shows the panel for `name` and returns the dialog once it is on screen.
  GtkFileChooserDialog* show(const std::string& name) {
    // The completion counts its calls and stores the path, so the tests can check that it ran
    // exactly once and what it received.
    panel.show(requests::save_panel_settings(name), [this](std::optional<std::filesystem::path> chosen) {
      ++answers;
      choice = std::move(chosen);
    });
    GtkFileChooserDialog* dialog = nullptr;
    // The panel may appear only after main-loop iterations, so the loop runs until a visible file
    // chooser is found.
    EXPECT_TRUE(run_main_loop_until([&] { return (dialog = find_open_panel()) != nullptr; }));
    return dialog;
  }

  requests::GtkSavePanel panel;
  GtkWidget* main_window = nullptr;
  int answers = 0;
  std::optional<std::filesystem::path> choice;
  TempFolder folder;
};

TEST_F(GtkSavePanelTest, ShowsTheSettingsOverTheMainWindowAndReturnsTheChosenFile) {
  GtkWindow* main = open_main_window();
  auto* dialog = show("notes.md");
  ASSERT_NE(dialog, nullptr);
  auto* chooser = GTK_FILE_CHOOSER(dialog);
  EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(dialog)), "儲存 Quillmere 檔案");
  EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(dialog)), main);
  EXPECT_TRUE(gtk_window_get_modal(GTK_WINDOW(dialog)));
  EXPECT_EQ(gtk_file_chooser_get_action(chooser), GTK_FILE_CHOOSER_ACTION_SAVE);
  gchar* name = gtk_file_chooser_get_current_name(chooser);
  EXPECT_STREQ(name, "notes.md");
  g_free(name);
  EXPECT_TRUE(gtk_file_chooser_get_create_folders(chooser));
  GSList* filters = gtk_file_chooser_list_filters(chooser);
  // The chooser offers exactly one file filter.
  EXPECT_EQ(g_slist_length(filters), 1u);
  g_slist_free(filters);

  // The folder change is asynchronous, so the loop runs until the chooser reports the new folder
  // before Accept is clicked.
  gtk_file_chooser_set_current_folder(chooser, folder.path.c_str());
  ASSERT_TRUE(run_main_loop_until([&] {
    gchar* current = gtk_file_chooser_get_current_folder(chooser);
    const bool there = current && folder.path == current;
    g_free(current);
    return there;
  }));
  // Pressing the Accept button must yield the chosen folder joined with the proposed name, and the
  // dialog must then close.
  gtk_button_clicked(GTK_BUTTON(gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT)));
  ASSERT_TRUE(run_main_loop_until([&] { return answers > 0; }));
  EXPECT_EQ(answers, 1);
  EXPECT_EQ(choice, folder.path / "notes.md");
  EXPECT_TRUE(run_main_loop_until([] { return find_open_panel() == nullptr; }));
}

TEST_F(GtkSavePanelTest, CancelReturnsNothing) {
  auto* dialog = show("notes");
  ASSERT_NE(dialog, nullptr);
  // No main window is opened here, so the panel has no window to be transient for.
  EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(dialog)), nullptr);  // no window to stand over
  // A Cancel response must call the completion once, with no path.
  gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
  ASSERT_TRUE(run_main_loop_until([&] { return answers > 0; }));
  EXPECT_EQ(answers, 1);
  EXPECT_EQ(choice, std::nullopt);
}

}  // namespace
}  // namespace quillmere::testing
