// The floor under the program's start-up: a window with a web view, set up as the program sets up
// its platform (the same environment, the same hardware acceleration policy, the view kept out of
// the window until its page has loaded), showing one line of Chinese. Prints the milliseconds from
// this process's start to the page being there and visible, measured as bench/desktop-start.mjs
// measures the program, then exits. Everything this costs is GTK's, WebKit's and the machine's.
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <unistd.h>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <quillmere/shell/gtk/platform_environment.hpp>

namespace {

constexpr const char* kPage = R"(<!doctype html>
<html lang="zh-Hant"><head><meta charset="UTF-8"><title>Quillmere</title></head>
<body><p>將原文書逐段轉化為出版級繁體中文。</p>
<script>
  const shown = () => {
    if (document.visibilityState !== 'visible') return;
    document.removeEventListener('visibilitychange', shown);
    window.webkit.messageHandlers.shown.postMessage(true);
  };
  document.addEventListener('visibilitychange', shown);
  document.addEventListener('DOMContentLoaded', shown);
</script></body></html>)";

// This process's start, in milliseconds since boot: the start time /proc gives in clock ticks,
// the clock the bench reads the program's start with.
double process_start_ms() {
  std::ifstream file("/proc/self/stat");
  const std::string stat((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::istringstream fields(stat.substr(stat.rfind(')') + 2));
  std::string field;
  // The start time is the 22nd field; the state, the 3rd, is the first after the name.
  for (int index = 3; index <= 22 && fields >> field; ++index) {
  }
  return std::strtod(field.c_str(), nullptr) * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double since_boot_ms() {
  timespec now{};
  clock_gettime(CLOCK_BOOTTIME, &now);
  return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

void on_shown(WebKitUserContentManager*, WebKitJavascriptResult*, gpointer) {
  std::printf("%.0f\n", since_boot_ms() - process_start_ms());
  std::fflush(stdout);
  gtk_main_quit();
}

void on_load_changed(WebKitWebView* web_view, WebKitLoadEvent event, gpointer) {
  if (event == WEBKIT_LOAD_FINISHED) gtk_widget_set_child_visible(GTK_WIDGET(web_view), TRUE);
}

}  // namespace

int main() {
  const bool gpu = quillmere::shell::gtk::prepare_platform_environment();
  if (!gtk_init_check(nullptr, nullptr)) {
    std::fprintf(stderr, "bare_web_view_start: cannot open a display\n");
    return 1;
  }
  WebKitWebContext* context = webkit_web_context_new();
  WebKitUserContentManager* manager = webkit_user_content_manager_new();
  webkit_user_content_manager_register_script_message_handler(manager, "shown");
  g_signal_connect(manager, "script-message-received::shown", G_CALLBACK(on_shown), nullptr);
  WebKitSettings* settings = webkit_settings_new();
  if (!gpu) webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  GtkWidget* web_view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "settings", settings,
                                                "user-content-manager", manager, nullptr));
  g_object_unref(settings);
  g_object_unref(manager);
  g_signal_connect(web_view, "load-changed", G_CALLBACK(on_load_changed), nullptr);

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1280, 840);
  GtkWidget* overlay = gtk_overlay_new();
  gtk_container_add(GTK_CONTAINER(overlay), web_view);
  gtk_container_add(GTK_CONTAINER(window), overlay);
  gtk_widget_set_child_visible(web_view, FALSE);
  webkit_web_view_load_html(WEBKIT_WEB_VIEW(web_view), kPage, "about:blank");
  gtk_widget_show_all(window);
  gtk_main();

  gtk_widget_destroy(window);
  g_object_unref(context);
  return 0;
}
