/*
 * Runs spawned tasks on a fixed set of worker threads that share one queue.
 */
#include <quillmere/shell/task_pool.hpp>

#include <algorithm>

namespace quillmere::shell {

TaskPool::TaskPool(std::size_t threads) {
  // Zero asks for one thread per hardware thread, or for one thread when hardware_concurrency
  // reports zero.
  if (threads == 0) threads = std::max(1u, std::thread::hardware_concurrency());
  for (std::size_t i = 0; i < threads; ++i) workers_.emplace_back([this] { work(); });
}

TaskPool::~TaskPool() {
  {
    std::lock_guard guard(lock_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (auto& worker : workers_) worker.join();
}

void TaskPool::spawn(std::function<void()> task) {
  {
    std::lock_guard guard(lock_);
    queue_.push_back(std::move(task));
  }
  wake_.notify_one();
}

void TaskPool::work() {
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock guard(lock_);
      wake_.wait(guard, [this] { return stopping_ || !queue_.empty(); });
      // Workers leave only once the queue is empty, so tasks queued before destruction still run
      // before the joins return.
      if (queue_.empty()) return;
      task = std::move(queue_.front());
      queue_.pop_front();
    }
    task();
  }
}

}  // namespace quillmere::shell
