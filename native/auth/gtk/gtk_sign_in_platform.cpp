// The sign-in platform on GTK 3 + WebKitGTK: the GLib main loop and its timers, the application's
// top-level windows, and the Google sheet as a modal web window over the chosen window.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <quillmere/build_config.hpp>
#include <quillmere/shell/gtk/main_context.hpp>

#include "quillmere/auth/sign_in_bridge.hpp"
#include "quillmere/auth/sign_in_platform.hpp"

namespace quillmere::native_auth {

namespace {

// The sign-in sheet's web context: its own persistent store (cookies, local storage) under the
// user's data and cache folders, kept across sheets and runs like a browser's sign-in state.
WebKitWebContext* sheet_web_context() {
  // Built on the first sheet and never released, so every sheet in the process shares one store.
  // The language runs a function-local static initialiser only once, even when first calls race.
  static WebKitWebContext* context = [] {
    std::string folder = std::string(build_config::kIdentifier) + "/sign-in";
    gchar* data_dir = g_build_filename(g_get_user_data_dir(), folder.c_str(), nullptr);
    gchar* cache_dir = g_build_filename(g_get_user_cache_dir(), folder.c_str(), nullptr);
    // The manager's base folders put local storage and caches in the user's data and cache
    // folders, each joined with the identifier and "/sign-in".
    WebKitWebsiteDataManager* manager = webkit_website_data_manager_new(
        "base-data-directory", data_dir, "base-cache-directory", cache_dir, nullptr);
    // Cookies go to an SQLite file in the data folder, so a reader who signed in once still has
    // that session in the next sheet and the next run.
    gchar* cookies = g_build_filename(data_dir, "cookies.sqlite", nullptr);
    webkit_cookie_manager_set_persistent_storage(webkit_website_data_manager_get_cookie_manager(manager),
                                                 cookies, WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
    WebKitWebContext* created = webkit_web_context_new_with_website_data_manager(manager);
    // Only the local reference is dropped here; the path strings were needed just to build the
    // manager.
    g_object_unref(manager);
    g_free(cookies);
    g_free(cache_dir);
    g_free(data_dir);
    return created;
  }();
  return context;
}

// Shared by the sheet's window (through its signals) and the bridge's handle; it ends once.
struct GoogleSheetState {
  // Compared ignoring ASCII case with the scheme of each navigation the sheet attempts.
  std::string callback_scheme;
  // Called at most once, and only through end.
  GoogleCompletionFn done;
  // Set by end, and by the handle's destructor so that a released sheet reports nothing more.
  bool ended = false;

  // Every way out of the sheet (reaching the callback, a failed load, the window destroyed) comes
  // through here. Only the first is reported, so the destroy that follows a successful navigation
  // adds nothing.
  void end(GoogleCompletion completion) {
    if (ended) return;
    ended = true;
    done(std::move(completion));
  }
};

// A null uri, or one with no scheme g_uri_parse_scheme can read, gives false; for example "Abc:x"
// matches the scheme "abc".
bool reaches_scheme(const gchar* uri, const std::string& scheme) {
  if (!uri) return false;
  gchar* uri_scheme = g_uri_parse_scheme(uri);
  bool matches = uri_scheme && g_ascii_strcasecmp(uri_scheme, scheme.c_str()) == 0;
  g_free(uri_scheme);
  return matches;
}

// Idle callback that destroys the window and drops the reference taken when it was queued, so the
// widget pointer stays valid until it runs. Returning G_SOURCE_REMOVE makes it run once.
gboolean close_window_later(gpointer data) {
  GtkWidget* window = GTK_WIDGET(data);
  gtk_widget_destroy(window);
  g_object_unref(window);
  return G_SOURCE_REMOVE;
}

// Only navigations and new-window requests are examined; any other decision returns FALSE so
// WebKit applies its default.
gboolean on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer data) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
      type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    return FALSE;
  }
  auto* state = static_cast<GoogleSheetState*>(data);
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const gchar* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  // Addresses on other schemes load in the sheet as usual.
  if (!reaches_scheme(uri, state->callback_scheme)) return FALSE;
  // The callback address is never loaded in the sheet, even when the sheet has already ended.
  webkit_policy_decision_ignore(decision);
  if (state->ended) return TRUE;
  // The full address is reported with no error; the bridge checks it afterwards.
  state->end({std::string(uri), std::nullopt});
  // The sheet goes away on its own once it has its answer, outside this signal.
  GtkWidget* window = gtk_widget_get_toplevel(GTK_WIDGET(view));
  // Hidden at once and destroyed later from idle. By then ended is set, so the destroy handler
  // reports no cancellation.
  gtk_widget_hide(window);
  g_idle_add(close_window_later, g_object_ref(window));
  return TRUE;
}

// A page of the sheet that cannot be loaded (no connection, no such host, a refused certificate)
// ends the sign-in as a failure: the reader is not left with the engine's own error page.
// Loads given up for another navigation, or stopped because the address reached the
// application, are not failures.
gboolean on_load_failed(WebKitWebView* view, WebKitLoadEvent, gchar*, GError* error, gpointer data) {
  auto* state = static_cast<GoogleSheetState*>(data);
  if (state->ended) return TRUE;
  if (g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED) ||
      g_error_matches(error, WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE)) {
    return FALSE;
  }
  // The GError's code goes along in the other domain, or 0 for a null error. The bridge's
  // cancellation test only matches the web_authentication domain, so this ends as a plain Google
  // failure unless time ran out.
  state->end({std::nullopt, SheetError{SheetError::Domain::other, error ? error->code : 0}});
  GtkWidget* window = gtk_widget_get_toplevel(GTK_WIDGET(view));
  gtk_widget_hide(window);
  g_idle_add(close_window_later, g_object_ref(window));
  return TRUE;
}

// Escape closes the sheet as its close button does: the reader cancels.
gboolean on_sheet_key_press(GtkWidget* window, GdkEventKey* event, gpointer) {
  // Other keys reach the window and its web view as usual.
  if (event->keyval != GDK_KEY_Escape) return FALSE;
  // Closing sends a delete event; its default handling destroys the window, which reaches
  // on_sheet_destroyed.
  gtk_window_close(GTK_WINDOW(window));
  return TRUE;
}

// Runs on every destruction, including after an answer or after the handle was dropped; end
// ignores those because ended is already true.
void on_sheet_destroyed(GtkWidget*, gpointer data) {
  // Closed before a navigation reached the application: the reader cancelled.
  static_cast<GoogleSheetState*>(data)->end(
      {std::nullopt, SheetError{SheetError::Domain::web_authentication, kWebAuthenticationCancelled}});
}

// The handle the bridge keeps while the sheet is open. The weak pointer sets window_ to null when
// GTK destroys the window by any path, so cancel and the destructor never touch a finalised
// widget.
class GtkGoogleSheet : public RunningSheet {
 public:
  GtkGoogleSheet(GtkWidget* window, std::shared_ptr<GoogleSheetState> state)
      : window_(window), state_(std::move(state)) {
    g_object_add_weak_pointer(G_OBJECT(window_), reinterpret_cast<gpointer*>(&window_));
  }

  ~GtkGoogleSheet() override {
    state_->ended = true;  // released, not cancelled: nothing more is reported
    if (window_) {
      g_object_remove_weak_pointer(G_OBJECT(window_), reinterpret_cast<gpointer*>(&window_));
      // Destroying here still emits destroy, but ended is already true, so no cancellation reaches
      // the bridge.
      gtk_widget_destroy(window_);
    }
  }

  void cancel() override {
    if (window_) gtk_widget_destroy(window_);  // reports the cancellation through "destroy"
  }

 private:
  GtkWidget* window_;
  std::shared_ptr<GoogleSheetState> state_;
};

// Sign in with Apple has no counterpart on Linux: the request ends at once as a failure.
class UnavailableAppleRequest : public RunningSheet {
 public:
  // Nothing to stop: start_apple has already queued the failure.
  void cancel() override {}
};

class GtkSignInPlatform : public SignInPlatform {
 public:
  void post(Task task) override { shell::gtk::post_to_main_context(std::move(task)); }

  // Delegates to the shell helper on the GLib main context; the id it returns is what cancel_timer
  // looks up.
  TimerId schedule(std::chrono::milliseconds delay, Task task) override {
    return shell::gtk::schedule_on_main_context(delay, std::move(task));
  }

  // The id is looked up as a source in the default main context. An id whose source is gone,
  // because it fired or was already removed, is ignored.
  void cancel_timer(TimerId timer) override {
    if (GSource* source = g_main_context_find_source_by_id(nullptr, static_cast<guint>(timer))) {
      g_source_destroy(source);
    }
  }

  // Lists GTK's toplevels in GTK's order and skips popups. key is the active window, main is the
  // role "main", and minimised reads the iconified state of the window's GdkWindow. A window with
  // no GdkWindow yet counts as not minimised.
  std::vector<WindowCandidate> windows() override {
    std::vector<WindowCandidate> candidates;
    GList* toplevels = gtk_window_list_toplevels();
    for (GList* item = toplevels; item; item = item->next) {
      GtkWindow* window = GTK_WINDOW(item->data);
      if (gtk_window_get_window_type(window) != GTK_WINDOW_TOPLEVEL) continue;
      WindowCandidate candidate;
      candidate.handle = window;
      candidate.key = gtk_window_is_active(window);
      const gchar* role = gtk_window_get_role(window);
      candidate.main = role && g_strcmp0(role, "main") == 0;
      candidate.visible = gtk_widget_get_visible(GTK_WIDGET(window));
      GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(window));
      candidate.minimised = surface && (gdk_window_get_state(surface) & GDK_WINDOW_STATE_ICONIFIED);
      candidates.push_back(candidate);
    }
    // Frees only the list; GTK still owns the windows.
    g_list_free(toplevels);
    return candidates;
  }

  std::unique_ptr<RunningSheet> start_google(WindowHandle anchor, const std::string& address,
                                             const std::string& callback_scheme,
                                             GoogleCompletionFn done) override {
    // A null handle or one that is not a GtkWindow gives no sheet; the bridge then answers with
    // its start failure.
    if (!anchor || !GTK_IS_WINDOW(anchor)) return nullptr;
    // Shared by the three signal handlers below and the returned handle, so the state outlives
    // whichever of them goes last.
    auto state = std::make_shared<GoogleSheetState>(GoogleSheetState{callback_scheme, std::move(done)});

    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "使用 Google 帳號登入");
    gtk_window_set_role(GTK_WINDOW(window), "sign-in");
    // Transient, modal and destroyed with its parent: closing the anchor window takes the sheet
    // with it, and that is reported as a cancellation.
    gtk_window_set_transient_for(GTK_WINDOW(window), GTK_WINDOW(anchor));
    gtk_window_set_modal(GTK_WINDOW(window), TRUE);
    gtk_window_set_destroy_with_parent(GTK_WINDOW(window), TRUE);
    gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER_ON_PARENT);
    gtk_window_set_default_size(GTK_WINDOW(window), 520, 680);

    // Uses the shared persistent context, so cookies from earlier sheets are present.
    GtkWidget* view = webkit_web_view_new_with_context(sheet_web_context());
    gtk_container_add(GTK_CONTAINER(window), view);
    // Each handler gets its own heap copy of the shared pointer. The closure's destroy notifier
    // deletes it when the handler is disconnected or the view is finalised.
    auto* signal_state = new std::shared_ptr<GoogleSheetState>(state);
    g_signal_connect_data(view, "decide-policy", G_CALLBACK(+[](WebKitWebView* v, WebKitPolicyDecision* d,
                                                                WebKitPolicyDecisionType t, gpointer data) {
                            return on_decide_policy(v, d, t, static_cast<std::shared_ptr<GoogleSheetState>*>(data)->get());
                          }),
                          signal_state,
                          +[](gpointer data, GClosure*) {
                            delete static_cast<std::shared_ptr<GoogleSheetState>*>(data);
                          },
                          GConnectFlags(0));
    auto* failure_state = new std::shared_ptr<GoogleSheetState>(state);
    g_signal_connect_data(view, "load-failed", G_CALLBACK(+[](WebKitWebView* v, WebKitLoadEvent e, gchar* uri,
                                                              GError* error, gpointer data) {
                            return on_load_failed(v, e, uri, error,
                                                  static_cast<std::shared_ptr<GoogleSheetState>*>(data)->get());
                          }),
                          failure_state,
                          +[](gpointer data, GClosure*) {
                            delete static_cast<std::shared_ptr<GoogleSheetState>*>(data);
                          },
                          GConnectFlags(0));
    // Escape needs no state, so this handler carries none.
    g_signal_connect(window, "key-press-event", G_CALLBACK(on_sheet_key_press), nullptr);
    // The window's own handler, holding the third copy of the state pointer.
    auto* destroy_state = new std::shared_ptr<GoogleSheetState>(state);
    g_signal_connect_data(window, "destroy", G_CALLBACK(+[](GtkWidget* w, gpointer data) {
                            on_sheet_destroyed(w, static_cast<std::shared_ptr<GoogleSheetState>*>(data)->get());
                          }),
                          destroy_state,
                          +[](gpointer data, GClosure*) {
                            delete static_cast<std::shared_ptr<GoogleSheetState>*>(data);
                          },
                          GConnectFlags(0));

    // The page starts loading before the window is shown; the handle then takes over the local
    // reference to state.
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), address.c_str());
    gtk_widget_show_all(window);
    return std::make_unique<GtkGoogleSheet>(window, std::move(state));
  }

  // Reports through post, never inside this call, so the bridge has stored the handle before the
  // failure arrives. The other domain with code 0 makes the bridge answer with its generic Apple
  // failure.
  std::unique_ptr<RunningSheet> start_apple(WindowHandle, const AppleRequest&, AppleCompletionFn done) override {
    post([done = std::move(done)] {
      done({false, std::nullopt, SheetError{SheetError::Domain::other, 0}});
    });
    return std::make_unique<UnavailableAppleRequest>();
  }
};

}  // namespace

// Each call makes a separate platform; sign-ins hold it only weakly through the bridge's pointer.
std::shared_ptr<SignInPlatform> make_gtk_sign_in_platform() {
  return std::make_shared<GtkSignInPlatform>();
}

}  // namespace quillmere::native_auth
