#include <quillmere/shell/gtk/platform_environment.hpp>

#include <glib.h>

namespace quillmere::shell::gtk {
namespace {

// Whether the machine has a GPU the web view could composite with: a DRM render node. Without one,
// compositing would run on Mesa's software rasteriser, whose set-up alone (in the program and in
// the web process) costs start-up more than it gives a page of text and images.
bool has_gpu_render_node() {
  GDir* dir = g_dir_open("/dev/dri", 0, nullptr);
  if (!dir) return false;
  bool found = false;
  while (const char* name = g_dir_read_name(dir))
    if (g_str_has_prefix(name, "renderD")) found = true;
  g_dir_close(dir);
  return found;
}

// Without a GPU the window and the web view draw without GL, yet by default both GDK (probing GLX
// when the display opens) and WebKit (choosing a renderer and a render device for its web process)
// would load and start Mesa's software rasteriser and the LLVM it compiles with: over a hundred
// megabytes of libraries, thousands of page faults and a second or more of a busy machine's time
// before the web process is even started. These variables keep them from it; they are read later
// (when the display opens, when the web context is made), and a value the user set is kept. The
// web view names no render device: nothing the page does needs one (it draws no WebGL).
void leave_gl_unloaded() {
  g_setenv("GDK_GL", "disable", FALSE);
  g_setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", FALSE);
  g_setenv("WEBKIT_WEB_RENDER_DEVICE_FILE", "/dev/null", FALSE);
}

// Without a session bus to reach, every look-up of it (GTK's accessibility bridge when the display
// opens, WebKit before it starts its network and web processes) would try to start one with
// dbus-launch, each try forking the whole program first: three forks of a process this size cost
// the start a few hundred milliseconds of a busy machine before the web process is even started.
// Where none can be reached (no address given, no socket in the runtime folder, no dbus-launch
// to start one), the address is named as one that fails at once, so each look-up fails as it
// would have, without the forks. Wherever a bus can be found or started, nothing changes.
void skip_session_bus_launch() {
  const char* address = g_getenv("DBUS_SESSION_BUS_ADDRESS");
  if (address && *address) return;
  char* socket = g_build_filename(g_get_user_runtime_dir(), "bus", nullptr);
  const bool runtime_bus = g_file_test(socket, G_FILE_TEST_EXISTS);
  g_free(socket);
  if (runtime_bus) return;
  // GLib looks for dbus-launch on the path, libdbus where it was installed.
  char* launcher = g_find_program_in_path("dbus-launch");
  const bool can_launch = launcher != nullptr || g_file_test("/usr/bin/dbus-launch", G_FILE_TEST_IS_EXECUTABLE);
  g_free(launcher);
  if (can_launch) return;
  g_setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/dev/null", TRUE);
}

// The window's own dialogs (the save panel) speak the program's language, Traditional Chinese,
// whatever the desktop's: GTK takes their texts from its message catalogue in the first language
// LANGUAGE names. gettext reads LANGUAGE only under a message locale other than "C", so a process
// given none (no LANG, as under a bare X server) takes C.UTF-8 for its messages, which changes
// nothing else; a locale the user set with LC_ALL is kept. Read when GTK sets the locale up.
void speak_the_programs_language() {
  g_setenv("LANGUAGE", "zh_TW:zh", TRUE);
  const char* all = g_getenv("LC_ALL");
  if (all && *all) return;
  const char* messages = g_getenv("LC_MESSAGES");
  if (!messages || !*messages) messages = g_getenv("LANG");
  if (!messages || !*messages || g_strcmp0(messages, "C") == 0 || g_strcmp0(messages, "POSIX") == 0)
    g_setenv("LC_MESSAGES", "C.UTF-8", TRUE);
}

}  // namespace

bool prepare_platform_environment() {
  speak_the_programs_language();
  const bool gpu = has_gpu_render_node();
  if (!gpu) leave_gl_unloaded();
  skip_session_bus_launch();
  return gpu;
}

}  // namespace quillmere::shell::gtk
