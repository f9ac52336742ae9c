#include <memory>
#include <utility>

#include <glib.h>

#include "quillmere/requests/main_queue.hpp"

namespace quillmere::requests {
namespace {

using Task = std::function<void()>;

gboolean run_task(gpointer data) {
  (*static_cast<Task*>(data))();
  return G_SOURCE_REMOVE;
}

void delete_task(gpointer data) { delete static_cast<Task*>(data); }

}  // namespace

void GlibMainQueue::post(std::function<void()> task) {
  auto owned = std::make_unique<Task>(std::move(task));
  GSource* source = g_idle_source_new();
  g_source_set_priority(source, G_PRIORITY_DEFAULT);
  g_source_set_callback(source, run_task, owned.release(), delete_task);
  g_source_attach(source, nullptr);
  g_source_unref(source);
}

}  // namespace quillmere::requests
