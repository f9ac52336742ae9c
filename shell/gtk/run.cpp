#include <quillmere/shell/gtk/run.hpp>

#include <quillmere/shell/gtk/main_context.hpp>
#include <quillmere/shell/gtk/platform_environment.hpp>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "gtk_window.hpp"

namespace quillmere::shell::gtk {
namespace {

class GtkMainLoop final : public MainLoop {
 public:
  void post(std::function<void()> task) override { post_to_main_context(std::move(task)); }
};

// Everything one window needs while the loop runs.
struct MainWindow {
  Application* app = nullptr;
  std::string invoke_key;
  GtkWidget* window = nullptr;
  WebKitWebView* web_view = nullptr;
  std::unique_ptr<GtkWindowHandle> handle;
  bool closing = false;
  guint reveal_timeout = 0;
  // The window buttons floating over the page, when the window has them, and their look.
  GtkWidget* title_bar = nullptr;
  GtkCssProvider* title_bar_css = nullptr;
  // The area the overlay title bar takes from the page's top-left corner, as last told to the page.
  int controls_width = -1;
  int controls_height = -1;
};

// Closing the window loses nothing the page has not written yet: the page is told it is hidden
// and its pending writes settle before the window goes. A page that never answers is not waited
// for longer than kCloseGraceSeconds.
constexpr const char* kBeforeClose = R"(
  window.dispatchEvent(new PageTransitionEvent('pagehide', { persisted: false }));
  const settle = window.quillmereSettleWrites;
  if (typeof settle === 'function') await settle();
)";
constexpr guint kCloseGraceSeconds = 5;

void finish_close(MainWindow& main) {
  if (main.window == nullptr) return;
  if (main.reveal_timeout != 0) g_source_remove(main.reveal_timeout);
  main.reveal_timeout = 0;
  GtkWidget* window = main.window;
  main.window = nullptr;
  gtk_widget_destroy(window);
}

// The window closes after the page has settled its writes (or after the grace period).
void request_close(MainWindow* main) {
  if (main->closing) return;
  main->closing = true;
  g_timeout_add_seconds(kCloseGraceSeconds, +[](gpointer data) -> gboolean {
    finish_close(*static_cast<MainWindow*>(data));
    return G_SOURCE_REMOVE;
  }, main);
  webkit_web_view_call_async_javascript_function(
      main->web_view, kBeforeClose, -1, nullptr, nullptr, nullptr, nullptr,
      +[](GObject* source, GAsyncResult* result, gpointer data) {
        GError* error = nullptr;
        JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error);
        if (value != nullptr) g_object_unref(value);
        if (error != nullptr) g_error_free(error);
        finish_close(*static_cast<MainWindow*>(data));
      },
      main);
}

gboolean on_delete_event(GtkWidget*, GdkEvent*, gpointer data) {
  request_close(static_cast<MainWindow*>(data));
  return TRUE;
}

void serve_scheme_request(WebKitURISchemeRequest* request, gpointer data) {
  auto* app = static_cast<Application*>(data);
  g_object_ref(request);
  const char* path = webkit_uri_scheme_request_get_path(request);
  app->serve(path ? path : "", [request](AssetResponse answer) {
    // The bytes may be shared with the decoded-file cache: the answer holds them, uncopied.
    auto* body = new SharedBytes(std::move(answer.body));
    GBytes* bytes = g_bytes_new_with_free_func((*body)->data(), (*body)->size(),
                                               [](gpointer p) { delete static_cast<SharedBytes*>(p); }, body);
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    WebKitURISchemeResponse* response =
        webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
    webkit_uri_scheme_response_set_status(response, static_cast<guint>(answer.status), nullptr);
    webkit_uri_scheme_response_set_content_type(response, answer.content_type.c_str());
    // The page sees the type through the headers (fetch, WebAssembly streaming), not only the
    // response's MIME type.
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_replace(headers, "Content-Type", answer.content_type.c_str());
    webkit_uri_scheme_response_set_http_headers(response, headers);
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(stream);
    g_bytes_unref(bytes);
    g_object_unref(request);
  });
}

gboolean on_invoke_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                           gpointer data) {
  auto* main = static_cast<MainWindow*>(data);
  nlohmann::json message;
  if (char* text = jsc_value_to_json(value, 0)) {
    message = nlohmann::json::parse(text, nullptr, false);
    g_free(text);
  }
  webkit_script_message_reply_ref(reply);
  JSCContext* js = JSC_CONTEXT(g_object_ref(jsc_value_get_context(value)));
  const char* uri = webkit_web_view_get_uri(main->web_view);
  main->app->invoke(PageRef{uri ? uri : "", main->invoke_key, *main->handle}, std::move(message),
                    [reply, js](const CommandReply& answer) {
                      const std::string text =
                          nlohmann::json{{"ok", answer.ok}, {"payload", answer.payload}}.dump(
                              -1, ' ', false, nlohmann::json::error_handler_t::replace);
                      JSCValue* result = jsc_value_new_string(js, text.c_str());
                      webkit_script_message_reply_return_value(reply, result);
                      g_object_unref(result);
                      g_object_unref(js);
                      webkit_script_message_reply_unref(reply);
                    });
  return TRUE;
}

NavigationCause cause_of(WebKitNavigationType type) {
  switch (type) {
    case WEBKIT_NAVIGATION_TYPE_LINK_CLICKED:
      return NavigationCause::link;
    case WEBKIT_NAVIGATION_TYPE_FORM_SUBMITTED:
    case WEBKIT_NAVIGATION_TYPE_FORM_RESUBMITTED:
      return NavigationCause::form;
    default:
      return NavigationCause::other;
  }
}

// Every navigation of the web view, in any frame and for new windows, goes past the shell's
// navigation rules before anything is requested. Responses keep WebKit's own handling.
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer data) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  auto* main = static_cast<MainWindow*>(data);
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  WebKitURIRequest* request = webkit_navigation_action_get_request(action);
  const char* uri = webkit_uri_request_get_uri(request);
  const char* method = webkit_uri_request_get_http_method(request);
  const Navigation navigation{uri ? uri : "", method ? method : "GET",
                              cause_of(webkit_navigation_action_get_navigation_type(action)),
                              webkit_navigation_action_is_user_gesture(action) != FALSE,
                              type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION};
  if (main->app->navigate(*main->handle, navigation)) webkit_policy_decision_use(decision);
  else webkit_policy_decision_ignore(decision);
  return TRUE;
}

// WebKit opens a connection to a link's host as soon as the link is pressed, before the
// navigation is decided. The window's links mostly lead out of it, and those are refused: no
// connection is opened for them either.
void disable_link_preconnect(WebKitSettings* settings) {
  WebKitFeatureList* features = webkit_settings_get_all_features();
  for (gsize i = 0; i < webkit_feature_list_get_length(features); ++i) {
    WebKitFeature* feature = webkit_feature_list_get(features, i);
    if (g_strcmp0(webkit_feature_get_identifier(feature), "LinkPreconnect") == 0)
      webkit_settings_set_feature_enabled(settings, feature, FALSE);
  }
  webkit_feature_list_unref(features);
}

// The shell keeps file drags over the web view for itself: the page sees no drag events. Drops
// are accepted and end here; the program listens to no drop events of its own.
void keep_drags_for_the_shell(GtkWidget* web_view) {
  g_signal_connect(web_view, "drag-motion",
                   G_CALLBACK(+[](GtkWidget*, GdkDragContext* context, gint, gint, guint time) -> gboolean {
                     gdk_drag_status(context, GDK_ACTION_COPY, time);
                     return TRUE;
                   }),
                   nullptr);
  g_signal_connect(web_view, "drag-drop",
                   G_CALLBACK(+[](GtkWidget*, GdkDragContext* context, gint, gint, guint time) -> gboolean {
                     gtk_drag_finish(context, FALSE, FALSE, time);
                     return TRUE;
                   }),
                   nullptr);
  g_signal_connect(web_view, "drag-leave", G_CALLBACK(+[](GtkWidget* widget, GdkDragContext*, guint) {
                     g_signal_stop_emission_by_name(widget, "drag-leave");
                   }),
                   nullptr);
  g_signal_connect(web_view, "drag-data-received",
                   G_CALLBACK(+[](GtkWidget* widget, GdkDragContext*, gint, gint, GtkSelectionData*, guint, guint) {
                     g_signal_stop_emission_by_name(widget, "drag-data-received");
                   }),
                   nullptr);
}

// Whether a colour reads as dark (its relative luminance under one half).
bool is_dark(const GdkRGBA& colour) { return 0.2126 * colour.red + 0.7152 * colour.green + 0.0722 * colour.blue < 0.5; }

// The floating title bar has no background of its own: its buttons stand on the page's header.
// They are drawn for that header's colour, which the page names as its theme-color: dark marks on
// a light header, light marks on a dark one (the system theme would draw them dark on both).
std::string title_bar_css_for(const GdkRGBA& header) {
  const std::string ink = is_dark(header) ? "248, 250, 252" : "17, 18, 23";
  return ".quillmere-overlay-title-bar { background: transparent; border: none; box-shadow: none; }\n"
         ".quillmere-overlay-title-bar button.titlebutton, .quillmere-overlay-title-bar button.titlebutton:backdrop {"
         " color: rgba(" + ink + ", 0.86); background: transparent; border-color: transparent; box-shadow: none;"
         " text-shadow: none; -gtk-icon-shadow: none; }\n"
         ".quillmere-overlay-title-bar button.titlebutton:hover { color: rgb(" + ink + ");"
         " background: rgba(" + ink + ", 0.12); }\n"
         ".quillmere-overlay-title-bar button.titlebutton:active { background: rgba(" + ink + ", 0.22); }\n";
}

void draw_title_bar_for(MainWindow& main, const GdkRGBA& header) {
  if (main.title_bar_css == nullptr) return;
  const std::string css = title_bar_css_for(header);
  gtk_css_provider_load_from_data(main.title_bar_css, css.c_str(), -1, nullptr);
}

// The window's own dialogs (the save panel) follow the page's theme: the dark variant of the GTK
// theme under a dark header (the night theme), the light one otherwise.
void follow_page_theme(const GdkRGBA& header) {
  g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", is_dark(header) ? TRUE : FALSE, nullptr);
}

// The web view reports the page's theme-color only while it composites on the GPU, so a script of
// the shell's own passes the meta's content on, at load and at every change.
constexpr const char* kHeaderColourHandler = "quillmereHeaderColour";
constexpr const char* kHeaderColourScript = R"(
(() => {
  const watch = () => {
    const meta = document.querySelector('meta[name="theme-color"]');
    if (!meta) return;
    const send = () => window.webkit.messageHandlers.quillmereHeaderColour.postMessage(meta.getAttribute('content') || '');
    send();
    new MutationObserver(send).observe(meta, { attributes: true, attributeFilter: ['content'] });
  };
  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', watch, { once: true });
  else watch();
})();
)";

void on_header_colour(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
  char* text = jsc_value_to_string(webkit_javascript_result_get_js_value(result));
  GdkRGBA header;
  if (text != nullptr && gdk_rgba_parse(&header, text)) {
    draw_title_bar_for(*static_cast<MainWindow*>(data), header);
    follow_page_theme(header);
  }
  g_free(text);
}

// A header bar with the window buttons and no title, floating over the page's top-left corner.
// Pressing on it around the buttons moves the window; a double press toggles maximising.
GtkWidget* overlay_title_bar(MainWindow& main) {
  GtkWidget* bar = gtk_header_bar_new();
  gtk_header_bar_set_show_close_button(GTK_HEADER_BAR(bar), TRUE);
  gtk_header_bar_set_decoration_layout(GTK_HEADER_BAR(bar), "close,minimize,maximize:");
  gtk_header_bar_set_custom_title(GTK_HEADER_BAR(bar), gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0));
  gtk_style_context_add_class(gtk_widget_get_style_context(bar), "quillmere-overlay-title-bar");
  // On the screen, so that its rules reach the buttons inside the bar.
  main.title_bar_css = gtk_css_provider_new();
  gtk_style_context_add_provider_for_screen(gtk_widget_get_screen(bar), GTK_STYLE_PROVIDER(main.title_bar_css),
                                            GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  draw_title_bar_for(main, GdkRGBA{1, 1, 1, 1});

  GtkWidget* handle = gtk_event_box_new();
  gtk_event_box_set_visible_window(GTK_EVENT_BOX(handle), FALSE);
  gtk_container_add(GTK_CONTAINER(handle), bar);
  gtk_widget_set_halign(handle, GTK_ALIGN_START);
  gtk_widget_set_valign(handle, GTK_ALIGN_START);
  g_signal_connect(handle, "button-press-event", G_CALLBACK(+[](GtkWidget* widget, GdkEventButton* event) -> gboolean {
                     if (event->button != GDK_BUTTON_PRIMARY) return FALSE;
                     GtkWindow* window = GTK_WINDOW(gtk_widget_get_toplevel(widget));
                     if (event->type == GDK_2BUTTON_PRESS) {
                       if (gtk_window_is_maximized(window)) gtk_window_unmaximize(window);
                       else gtk_window_maximize(window);
                     } else if (event->type == GDK_BUTTON_PRESS) {
                       gtk_window_begin_move_drag(window, static_cast<gint>(event->button),
                                                  static_cast<gint>(event->x_root), static_cast<gint>(event->y_root),
                                                  event->time);
                     }
                     return TRUE;
                   }),
                   nullptr);
  return handle;
}

// The page learns the area the window buttons take from its top-left corner as two custom
// properties of its root, so its header can leave that area free: "--window-controls-width" and
// "--window-controls-height", in CSS pixels. They follow the bar's size (theme, text scale).
void tell_page_controls_area(MainWindow& main, int width, int height) {
  if (width == main.controls_width && height == main.controls_height) return;
  main.controls_width = width;
  main.controls_height = height;
  WebKitUserContentManager* manager = webkit_web_view_get_user_content_manager(main.web_view);
  webkit_user_content_manager_remove_all_style_sheets(manager);
  const std::string own_pages = std::string(kAppOrigin) + "/*";
  const char* allow[] = {own_pages.c_str(), nullptr};
  const std::string css = ":root { --window-controls-width: " + std::to_string(width) +
                          "px; --window-controls-height: " + std::to_string(height) + "px; }";
  WebKitUserStyleSheet* sheet = webkit_user_style_sheet_new(css.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                            WEBKIT_USER_STYLE_LEVEL_USER, allow, nullptr);
  webkit_user_content_manager_add_style_sheet(manager, sheet);
  webkit_user_style_sheet_unref(sheet);
}

void set_icon(GtkWindow* window, const Icon& icon) {
  if (icon.width <= 0 || icon.rgba.size() != static_cast<std::size_t>(icon.width) * icon.height * 4) return;
  GBytes* bytes = g_bytes_new(icon.rgba.data(), icon.rgba.size());
  GdkPixbuf* pixbuf = gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8, icon.width, icon.height,
                                                icon.width * 4);
  gtk_window_set_icon(window, pixbuf);
  g_object_unref(pixbuf);
  g_bytes_unref(bytes);
}

WebKitWebContext* make_web_context(Application& app) {
  const std::string& id = app.context().identity.identifier;
  char* data_dir = g_build_filename(g_get_user_data_dir(), id.c_str(), nullptr);
  char* cache_dir = g_build_filename(g_get_user_cache_dir(), id.c_str(), nullptr);
  WebKitWebsiteDataManager* data = webkit_website_data_manager_new("base-data-directory", data_dir,
                                                                   "base-cache-directory", cache_dir, nullptr);
  g_free(data_dir);
  g_free(cache_dir);
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data);
  g_object_unref(data);

  const std::string scheme(kAppScheme);
  webkit_web_context_register_uri_scheme(context, scheme.c_str(), serve_scheme_request, &app, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
  return context;
}

// Installs the page scripts carrying `main.invoke_key`, replacing any earlier ones.
void install_page_scripts(MainWindow& main, WebKitUserContentManager* manager) {
  webkit_user_content_manager_remove_all_scripts(manager);
  const std::string own_pages = std::string(kAppOrigin) + "/*";
  const char* allow[] = {own_pages.c_str(), nullptr};
  for (const auto& source : main.app->page_scripts(main.invoke_key)) {
    WebKitUserScript* script =
        webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr);
    webkit_user_content_manager_add_script(manager, script);
    webkit_user_script_unref(script);
  }
  WebKitUserScript* header_colour =
      webkit_user_script_new(kHeaderColourScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr);
  webkit_user_content_manager_add_script(manager, header_colour);
  webkit_user_script_unref(header_colour);
}

WebKitUserContentManager* make_content_manager(MainWindow& main) {
  WebKitUserContentManager* manager = webkit_user_content_manager_new();
  install_page_scripts(main, manager);
  const std::string handler(kInvokeHandlerName);
  webkit_user_content_manager_register_script_message_handler_with_reply(manager, handler.c_str(), nullptr);
  g_signal_connect(manager, ("script-message-with-reply-received::" + handler).c_str(),
                   G_CALLBACK(on_invoke_message), &main);
  webkit_user_content_manager_register_script_message_handler(manager, kHeaderColourHandler);
  g_signal_connect(manager, (std::string("script-message-received::") + kHeaderColourHandler).c_str(),
                   G_CALLBACK(on_header_colour), &main);
  return manager;
}

// The web view joins its window once the first page has loaded, not when the window is shown.
// A visible web view has its web process paint the blank pages before the first one, and the main
// thread copies and draws each of those frames: the same thread that serves the page's files, whose
// requests then wait behind the drawing (up to a few hundred milliseconds on a busy machine). Until
// then the window shows its own background under the title bar. A page that failed to load
// finishes too; a web process that ended, or a load that never finishes, shows the view anyway.
constexpr guint kRevealGraceSeconds = 5;

void reveal_page(MainWindow& main) {
  if (main.reveal_timeout != 0) g_source_remove(main.reveal_timeout);
  main.reveal_timeout = 0;
  GtkWidget* web_view = GTK_WIDGET(main.web_view);
  if (gtk_widget_get_child_visible(web_view)) return;
  gtk_widget_set_child_visible(web_view, TRUE);
  // Showing the view's window stacks it on top of its siblings: the buttons go back above it.
  if (main.title_bar != nullptr && gtk_widget_get_realized(main.title_bar))
    gdk_window_raise(gtk_widget_get_window(main.title_bar));
  // The reader types into the page from the start, as when the view was there from the first.
  gtk_widget_grab_focus(web_view);
}

void hide_page_until_loaded(MainWindow& main) {
  gtk_widget_set_child_visible(GTK_WIDGET(main.web_view), FALSE);
  main.reveal_timeout = g_timeout_add_seconds(kRevealGraceSeconds, +[](gpointer data) -> gboolean {
    auto* main = static_cast<MainWindow*>(data);
    main->reveal_timeout = 0;
    reveal_page(*main);
    return G_SOURCE_REMOVE;
  }, &main);
  g_signal_connect(main.web_view, "web-process-terminated",
                   G_CALLBACK(+[](WebKitWebView*, WebKitWebProcessTerminationReason, gpointer data) {
                     reveal_page(*static_cast<MainWindow*>(data));
                   }),
                   &main);
}

// Every page gets its own invoke key: a new one is made when a load starts, so calls still in
// flight from the page before are refused.
void on_load_changed(WebKitWebView* web_view, WebKitLoadEvent event, gpointer data) {
  auto* main = static_cast<MainWindow*>(data);
  if (event == WEBKIT_LOAD_FINISHED) reveal_page(*main);
  if (event != WEBKIT_LOAD_STARTED) return;
  main->invoke_key = random_invoke_key();
  install_page_scripts(*main, webkit_web_view_get_user_content_manager(web_view));
}

void create_window(MainWindow& main, WebKitWebContext* context, const WindowConfig& config, bool automation,
                   bool gpu) {
  WebKitUserContentManager* manager = make_content_manager(main);
  WebKitSettings* settings = webkit_settings_new();
  disable_link_preconnect(settings);
  if (!gpu) webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  if (!config.user_agent_name.empty())
    webkit_settings_set_user_agent_with_application_details(settings, config.user_agent_name.c_str(),
                                                            config.user_agent_version.c_str());
  main.web_view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "settings", settings,
                                               "user-content-manager", manager, "is-controlled-by-automation",
                                               automation, nullptr));
  g_object_unref(settings);
  g_object_unref(manager);
  g_signal_connect(main.web_view, "load-changed", G_CALLBACK(on_load_changed), &main);
  g_signal_connect(main.web_view, "decide-policy", G_CALLBACK(on_decide_policy), &main);
  GtkWidget* web_view = GTK_WIDGET(main.web_view);
  if (config.drag_drop_enabled) keep_drags_for_the_shell(web_view);

  main.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWindow* window = GTK_WINDOW(main.window);
  gtk_window_set_title(window, config.title.c_str());
  // The window's label doubles as its role, so other native pieces can find "main".
  gtk_window_set_role(window, config.label.c_str());
  gtk_window_set_default_size(window, config.width, config.height);
  gtk_window_set_resizable(window, config.resizable);
  gtk_window_set_decorated(window, config.decorations);

  GtkWidget* overlay = gtk_overlay_new();
  gtk_container_add(GTK_CONTAINER(overlay), web_view);
  if (config.overlay_title_bar && config.decorations) {
    // A hidden title bar: the window draws its own frame, and no bar takes room from the page.
    GtkWidget* placeholder = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
    gtk_widget_set_no_show_all(placeholder, TRUE);
    gtk_window_set_titlebar(window, placeholder);
    GtkWidget* title_bar = overlay_title_bar(main);
    main.title_bar = title_bar;
    g_signal_connect(title_bar, "size-allocate", G_CALLBACK(+[](GtkWidget* bar, GdkRectangle* area, gpointer data) {
                       auto* main = static_cast<MainWindow*>(data);
                       // Measured from the web view's corner, whatever frame the window draws.
                       gint x = 0;
                       gint y = 0;
                       gtk_widget_translate_coordinates(bar, GTK_WIDGET(main->web_view), 0, 0, &x, &y);
                       tell_page_controls_area(*main, x + area->width, y + area->height);
                     }),
                     &main);
    gtk_overlay_add_overlay(GTK_OVERLAY(overlay), title_bar);
  }
  if (config.min_width > 0 || config.min_height > 0) gtk_widget_set_size_request(overlay, config.min_width, config.min_height);
  gtk_container_add(GTK_CONTAINER(window), overlay);
  main.handle = std::make_unique<GtkWindowHandle>(config.label, window, overlay);
  g_signal_connect(main.window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  g_signal_connect(main.window, "delete-event", G_CALLBACK(on_delete_event), &main);
  // The web view asks to close (an automation session ending): close the window as the reader
  // would, which quits.
  g_signal_connect(main.web_view, "close",
                   G_CALLBACK(+[](WebKitWebView*, gpointer data) { request_close(static_cast<MainWindow*>(data)); }), &main);

  hide_page_until_loaded(main);
  webkit_web_view_load_uri(main.web_view, app_url(config.url).c_str());
  if (config.visible) {
    gtk_widget_show_all(main.window);
    if (config.focus) gtk_window_present(window);
  }
}

}  // namespace

std::optional<std::string> run(Application& app, const RunOptions& options) {
  const bool gpu = prepare_platform_environment();
  if (!gtk_init_check(nullptr, nullptr)) return "cannot open a display";
  if (app.context().windows.empty()) return "the configuration has no window";
  // The PDF library's image decoders are WebAssembly built with relaxed SIMD, which the web
  // process's JavaScript engine leaves off unless asked; its web processes inherit this.
  g_setenv("JSC_useWasmRelaxedSIMD", "1", FALSE);
  g_set_prgname(app.context().identity.program_name.c_str());
  g_set_application_name(app.context().identity.product_name.c_str());

  static GtkMainLoop loop;  // outlives the application's workers, which may still post
  app.start(loop);
  WebKitWebContext* context = make_web_context(app);

  MainWindow main{&app, random_invoke_key(), nullptr, nullptr, nullptr};
  const WindowConfig& config = app.context().windows.front();
  if (options.allow_automation) {
    webkit_web_context_set_automation_allowed(context, TRUE);
    g_signal_connect(context, "automation-started",
                     G_CALLBACK(+[](WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
                       g_signal_connect(session, "create-web-view",
                                        G_CALLBACK(+[](WebKitAutomationSession*, gpointer data) -> WebKitWebView* {
                                          return static_cast<MainWindow*>(data)->web_view;
                                        }),
                                        data);
                     }),
                     &main);
  }
  create_window(main, context, config, options.allow_automation, gpu);
  set_icon(GTK_WINDOW(main.window), app.context().default_icon);

  gtk_main();
  app.stop();
  g_object_unref(context);
  return std::nullopt;
}

}  // namespace quillmere::shell::gtk
