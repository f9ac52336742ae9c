// The GTK sign-in sheet under Xvfb: a real web window over a real main window, loading pages from
// a loopback server that stands in for the authorisation page.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <libsoup/soup.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "quillmere/auth/sign_in_bridge.hpp"

namespace quillmere::native_auth {
namespace {

using json = nlohmann::json;

// The callback address the loopback page redirects to and that the sheet must recognise.
const std::string kCallback = "app.quillmere.reader://auth/callback";

// The stand-in authorisation page; the `code_challenge` picks what it does.
void authorize(SoupServer*, SoupServerMessage* message, const char*, GHashTable* query, gpointer) {
  // query can be null when the request has no query string. A missing or unknown scenario, such as
  // "stay", falls through to the plain page.
  const char* scenario = query ? static_cast<const char*>(g_hash_table_lookup(query, "code_challenge")) : nullptr;
  std::string page = "<!doctype html><title>Sign in</title><p>Choose an account</p>";
  SoupMessageHeaders* headers = soup_server_message_get_response_headers(message);
  // A 302 whose Location uses the application scheme. The sheet must treat this navigation target
  // as the callback.
  if (g_strcmp0(scenario, "redirect") == 0) {
    soup_message_headers_append(headers, "Location", (kCallback + "?code=loopback-code&state=s").c_str());
    soup_server_message_set_status(message, 302, nullptr);
    return;
  }
  // The callback carries an access_token; the test expects a refusal that never repeats the
  // token's value.
  if (g_strcmp0(scenario, "token") == 0) {
    soup_message_headers_append(headers, "Location", (kCallback + "?code=c&access_token=secret").c_str());
    soup_server_message_set_status(message, 302, nullptr);
    return;
  }
  // The connection is taken from the server and closed, so the web view gets no response at all.
  if (g_strcmp0(scenario, "unreachable") == 0) {
    // The connection drops before any answer, as with a host that cannot be reached.
    g_io_stream_close(soup_server_message_steal_connection(message), nullptr, nullptr);
    return;
  }
  // The page itself navigates after 50 ms, covering completion that starts in script rather than
  // in a server redirect.
  if (g_strcmp0(scenario, "script") == 0) {
    page += "<script>setTimeout(() => { location.href = '" + kCallback + "?code=from-script'; }, 50);</script>";
  }
  // Each served page sets a cookie lasting an hour.
  soup_message_headers_append(headers, "Set-Cookie", "session=kept; Max-Age=3600; Path=/");
  soup_server_message_set_status(message, 200, nullptr);
  soup_server_message_set_response(message, "text/html", SOUP_MEMORY_COPY, page.data(), page.size());
}

class SheetTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    server_ = soup_server_new(nullptr, nullptr);
    soup_server_add_handler(server_, "/auth/v1/authorize", authorize, nullptr, nullptr);
    GError* error = nullptr;
    // In a static function, a failed ASSERT only returns early, and every test in the suite then
    // fails.
    ASSERT_TRUE(soup_server_listen_local(server_, 0, SOUP_SERVER_LISTEN_IPV4_ONLY, &error));
    GSList* uris = soup_server_get_uris(server_);
    port_ = g_uri_get_port(static_cast<GUri*>(uris->data));
    g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));

    auto addresses = social_auth::auth_addresses_from("http://127.0.0.1:" + std::to_string(port_),
                                                      "app.quillmere.reader", true);
    ASSERT_TRUE(addresses);
    install_sign_in_platform(make_gtk_sign_in_platform(), *addresses);

    main_window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_role(GTK_WINDOW(main_window_), "main");
    gtk_window_set_default_size(GTK_WINDOW(main_window_), 800, 600);
    gtk_widget_show_all(main_window_);
    run_until([] { return gtk_widget_get_mapped(main_window_); });
  }

  static void TearDownTestSuite() {
    gtk_widget_destroy(main_window_);
    g_object_unref(server_);
  }

  // Checks done before each step, then runs one non-blocking main-context iteration and sleeps 1
  // ms. After the limit, 20 seconds by default, it returns false so a test fails instead of
  // hanging.
  template <class Done>
  static bool run_until(Done done, std::chrono::seconds limit = std::chrono::seconds(20)) {
    auto until = std::chrono::steady_clock::now() + limit;
    while (!done()) {
      if (std::chrono::steady_clock::now() > until) return false;
      g_main_context_iteration(nullptr, FALSE);
      g_usleep(1000);
    }
    return true;
  }

  // The scenario travels in code_challenge, which the loopback handler reads back; for example,
  // "redirect" gives a 302 to kCallback.
  static std::string address(const std::string& scenario) {
    return "http://127.0.0.1:" + std::to_string(port_) +
           "/auth/v1/authorize?provider=google&redirect_to=app.quillmere.reader%3A%2F%2Fauth%2Fcallback"
           "&code_challenge=" + scenario + "&code_challenge_method=s256";
  }

  struct Answer {
    bool arrived = false;
    json envelope;
    // Unlike Answers in the bridge tests, this callback parses text without a null check.
    static void callback(void* context, char* text) {
      auto* self = static_cast<Answer*>(context);
      self->arrived = true;
      self->envelope = json::parse(text);
      quillmere_mac_social_auth_free(text);
    }
  };

  static void submit(const json& request, Answer& answer) {
    std::string text = request.dump();
    quillmere_mac_social_auth(text.c_str(), &Answer::callback, &answer);
  }

  static json google(const std::string& scenario) {
    return {{"provider", "google"}, {"authorizationUrl", address(scenario)}};
  }

  // Scans every toplevel for a visible window with role "sign-in". The last match wins, and null
  // means no sheet is showing, which the tests use to check that the sheet closed. Only the list
  // is freed, not the windows in it.
  static GtkWindow* sheet_window() {
    GList* toplevels = gtk_window_list_toplevels();
    GtkWindow* found = nullptr;
    for (GList* item = toplevels; item; item = item->next) {
      GtkWindow* window = GTK_WINDOW(item->data);
      if (g_strcmp0(gtk_window_get_role(window), "sign-in") == 0 && gtk_widget_get_visible(GTK_WIDGET(window))) {
        found = window;
      }
    }
    g_list_free(toplevels);
    return found;
  }

  static inline SoupServer* server_ = nullptr;
  static inline int port_ = 0;
  static inline GtkWidget* main_window_ = nullptr;
};

// Beyond the exact envelope, the sheet window must also go away after completing.
TEST_F(SheetTest, RedirectToTheApplicationSchemeCompletesWithTheCheckedAddress) {
  Answer answer;
  submit(google("redirect"), answer);
  ASSERT_TRUE(run_until([&] { return answer.arrived; }));
  EXPECT_EQ(answer.envelope, (json{{"ok", true}, {"value", {{"callbackUrl", kCallback + "?code=loopback-code&state=s"}}}}));
  ASSERT_TRUE(run_until([] { return sheet_window() == nullptr; }));
}

TEST_F(SheetTest, NavigationFromThePageCompletesToo) {
  Answer answer;
  submit(google("script"), answer);
  ASSERT_TRUE(run_until([&] { return answer.arrived; }));
  EXPECT_EQ(answer.envelope["value"]["callbackUrl"], kCallback + "?code=from-script");
}

TEST_F(SheetTest, CallbackCarryingATokenIsRefused) {
  Answer answer;
  submit(google("token"), answer);
  ASSERT_TRUE(run_until([&] { return answer.arrived; }));
  EXPECT_EQ(answer.envelope["error"]["code"], "invalid_auth_callback");
  EXPECT_EQ(answer.envelope.dump().find("secret"), std::string::npos);
}

// While the sheet is open, a second request of either provider is refused. Closing the window as
// the reader would ends the first request as cancelled.
TEST_F(SheetTest, SheetIsAModalWindowOverTheMainWindowAndClosingItCancels) {
  Answer answer;
  submit(google("stay"), answer);
  ASSERT_TRUE(run_until([] { return sheet_window() != nullptr; }));
  GtkWindow* sheet = sheet_window();
  EXPECT_TRUE(gtk_window_get_modal(sheet));
  EXPECT_EQ(gtk_window_get_transient_for(sheet), GTK_WINDOW(main_window_));

  Answer second;
  submit({{"provider", "apple"}, {"nonce", std::string(64, 'a')}}, second);
  ASSERT_TRUE(run_until([&] { return second.arrived; }));
  EXPECT_EQ(second.envelope["error"]["code"], "social_sign_in_in_progress");

  gtk_window_close(sheet);  // as the reader closing it
  ASSERT_TRUE(run_until([&] { return answer.arrived; }));
  EXPECT_EQ(answer.envelope, (json{{"ok", false},
                                   {"error", {{"code", "social_sign_in_cancelled"}, {"message", "social_sign_in_cancelled"}}}}));

  // The sheet's store is a persistent one under the user's data folder.
  gchar* store = g_build_filename(g_get_user_data_dir(), "app.quillmere.reader", "sign-in", nullptr);
  EXPECT_TRUE(g_file_test(store, G_FILE_TEST_IS_DIR)) << store;
  g_free(store);
}

// The dropped connection must end the request as a failure with the generic Google message and
// close the sheet.
TEST_F(SheetTest, APageThatCannotBeLoadedEndsTheSheetAsAFailure) {
  Answer answer;
  submit(google("unreachable"), answer);
  ASSERT_TRUE(run_until([&] { return answer.arrived; }));
  EXPECT_EQ(answer.envelope, (json{{"ok", false},
                                   {"error", {{"code", "web_authentication_failed"},
                                              {"message", "Google sign-in could not be completed."}}}}));
  ASSERT_TRUE(run_until([] { return sheet_window() == nullptr; }));
}

// Waits until the sheet is mapped so that it has a GdkWindow for the synthetic key event.
TEST_F(SheetTest, EscapeCancels) {
  Answer answer;
  submit(google("stay"), answer);
  ASSERT_TRUE(run_until([] { return sheet_window() != nullptr && gtk_widget_get_mapped(GTK_WIDGET(sheet_window())); }));
  GtkWindow* sheet = sheet_window();
  EXPECT_STREQ(gtk_window_get_title(sheet), "使用 Google 帳號登入");
  GdkEvent* escape = gdk_event_new(GDK_KEY_PRESS);
  // The window is referenced because gdk_event_free releases the event's window.
  escape->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(GTK_WIDGET(sheet))));
  escape->key.keyval = GDK_KEY_Escape;
  escape->key.time = GDK_CURRENT_TIME;
  // The event is tied to the default seat's keyboard so GTK treats it as a keyboard press.
  gdk_event_set_device(escape, gdk_seat_get_keyboard(gdk_display_get_default_seat(gdk_display_get_default())));
  gtk_widget_event(GTK_WIDGET(sheet), escape);
  gdk_event_free(escape);
  ASSERT_TRUE(run_until([&] { return answer.arrived; }));
  EXPECT_EQ(answer.envelope["error"]["code"], "social_sign_in_cancelled");
  ASSERT_TRUE(run_until([] { return sheet_window() == nullptr; }));
}

// The GTK platform has no Apple sheet, so an Apple request ends as apple_authorization_failed with
// its generic message.
TEST_F(SheetTest, AppleHasNoCounterpartHere) {
  Answer answer;
  submit({{"provider", "apple"}, {"nonce", std::string(64, 'a')}}, answer);
  ASSERT_TRUE(run_until([&] { return answer.arrived; }));
  EXPECT_EQ(answer.envelope["error"]["code"], "apple_authorization_failed");
  EXPECT_EQ(answer.envelope["error"]["message"], "Apple sign-in could not be completed.");
}

// With the main window hidden there is no window to present over, so the request fails without
// opening a sheet.
TEST_F(SheetTest, HiddenMainWindowLeavesNoPresentationWindow) {
  gtk_widget_hide(main_window_);
  Answer answer;
  submit(google("redirect"), answer);
  ASSERT_TRUE(run_until([&] { return answer.arrived; }));
  // The window is shown again before the expectations, so a failed check cannot leave later tests
  // without a visible main window.
  gtk_widget_show(main_window_);
  EXPECT_EQ(answer.envelope["error"]["code"], "presentation_anchor_unavailable");
  EXPECT_EQ(sheet_window(), nullptr);
}

}  // namespace
}  // namespace quillmere::native_auth

// The XDG variables are set before gtk_init_check because GLib reads the user folders once and
// keeps them. mkdtemp fills in the XXXXXX in place.
int main(int argc, char** argv) {
  // A private home for the sheet's persistent store, made before GLib reads the folders.
  char home[] = "/tmp/quillmere-sheet-XXXXXX";
  if (!mkdtemp(home)) return 1;
  setenv("XDG_DATA_HOME", (std::string(home) + "/data").c_str(), 1);
  setenv("XDG_CACHE_HOME", (std::string(home) + "/cache").c_str(), 1);
  // Fails with no display, and the program then exits with 1.
  if (!gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "no display\n");
    return 1;
  }
  ::testing::InitGoogleTest(&argc, argv);
  int result = RUN_ALL_TESTS();
  // remove_all takes an error_code, so a cleanup failure neither throws nor changes the test
  // result.
  std::error_code ignored;
  std::filesystem::remove_all(home, ignored);
  return result;
}
