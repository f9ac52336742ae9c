// The decoded bytes of recently served embedded files, so that a file the page asks for again
// (the sample book, the PDF library's worker, a font) is answered without decoding it anew.
//
// Bounded by the total size of the bytes it keeps: the least recently used files make room for
// a new one, and a file larger than half the budget is never kept. Safe to use from any thread.
#pragma once

#include <cstddef>
#include <list>
#include <memory>
#include <mutex>
#include <unordered_map>

#include <quillmere/shell/embedded_files.hpp>

namespace quillmere::shell {

class DecodedFileCache {
 public:
  static constexpr std::size_t kDefaultBudget = 8u << 20;  // 8 MiB

  explicit DecodedFileCache(std::size_t budget = kDefaultBudget) : budget_(budget) {}

  // The kept bytes of `file`, or null; a hit makes `file` the most recently used.
  SharedBytes find(const EmbeddedFile* file);
  // Keeps `bytes` as the decoded content of `file` when they fit the budget.
  void keep(const EmbeddedFile* file, SharedBytes bytes);

  std::size_t kept_bytes() const;

 private:
  struct Entry {
    const EmbeddedFile* file;
    SharedBytes bytes;
  };

  mutable std::mutex lock_;
  std::size_t budget_;
  std::size_t kept_ = 0;
  std::list<Entry> recent_;  // most recently used first
  std::unordered_map<const EmbeddedFile*, std::list<Entry>::iterator> index_;
};

}  // namespace quillmere::shell
