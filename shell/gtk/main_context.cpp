/*
 * Each task is moved into a heap copy that a GLib source owns; the source runs it once on the
 * default main context, then frees it through its destroy notify.
 */
#include <quillmere/shell/gtk/main_context.hpp>

#include <glib.h>

#include <utility>

namespace quillmere::shell::gtk {
namespace {

using Task = std::function<void()>;

gboolean run_task(gpointer data) {
  (*static_cast<Task*>(data))();
  // Removing the source after its first run keeps each task to one call; GLib then calls
  // delete_task.
  return G_SOURCE_REMOVE;
}

// Also runs when g_source_remove cancels a source that has not fired, so an unrun task is still
// freed.
void delete_task(gpointer data) { delete static_cast<Task*>(data); }

}  // namespace

void post_to_main_context(std::function<void()> task) {
  g_idle_add_full(G_PRIORITY_DEFAULT, run_task, new Task(std::move(task)), delete_task);
}

unsigned int schedule_on_main_context(std::chrono::milliseconds delay, std::function<void()> task) {
  return g_timeout_add_full(G_PRIORITY_DEFAULT, static_cast<guint>(delay.count()), run_task,
                            new Task(std::move(task)), delete_task);
}

}  // namespace quillmere::shell::gtk
