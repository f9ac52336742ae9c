/*
 * Implements GlibMainQueue by forwarding each task to the shell's main-context poster.
 */
#include <utility>

#include <quillmere/shell/gtk/main_context.hpp>

#include "quillmere/requests/main_queue.hpp"

namespace quillmere::requests {

void GlibMainQueue::post(std::function<void()> task) { shell::gtk::post_to_main_context(std::move(task)); }

}  // namespace quillmere::requests
