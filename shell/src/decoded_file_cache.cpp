/*
 * Keeps decoded brotli files in a least-recently-used list within a byte budget, with an index
 * from each file to its list node. Every method takes the lock, so workers can share the cache.
 */
#include <quillmere/shell/decoded_file_cache.hpp>

namespace quillmere::shell {

SharedBytes DecodedFileCache::find(const EmbeddedFile* file) {
  std::lock_guard guard(lock_);
  const auto found = index_.find(file);
  if (found == index_.end()) return nullptr;
  recent_.splice(recent_.begin(), recent_, found->second);
  return found->second->bytes;
}

void DecodedFileCache::keep(const EmbeddedFile* file, SharedBytes bytes) {
  // A file larger than half the budget is never kept, so one entry cannot flush out most of the
  // cache.
  if (!bytes || bytes->size() > budget_ / 2) return;
  std::lock_guard guard(lock_);
  if (index_.contains(file)) return;  // another worker decoded it at the same time
  while (!recent_.empty() && kept_ + bytes->size() > budget_) {
    kept_ -= recent_.back().bytes->size();
    index_.erase(recent_.back().file);
    recent_.pop_back();
  }
  kept_ += bytes->size();
  recent_.push_front({file, std::move(bytes)});
  index_.emplace(file, recent_.begin());
}

std::size_t DecodedFileCache::kept_bytes() const {
  std::lock_guard guard(lock_);
  return kept_;
}

}  // namespace quillmere::shell
