// The front end's files, compiled into the executable: brotli-compressed, or as they are when
// brotli would barely shrink them (decoding would cost more than the bytes it saves).
//
// The table is generated at build time (shell/embed) with a two-level perfect hash: the first
// hash picks a bucket, the bucket's seed picks the slot. A lookup hashes the path twice and
// compares one key, whatever the table's size, and allocates nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace quillmere::shell {

struct EmbeddedFile {
  std::string_view path;         // below the build directory, beginning with "/"; empty for a free slot
  std::size_t offset = 0;        // into the compressed blob
  std::size_t compressed_size = 0;  // the stored bytes
  std::size_t size = 0;             // decompressed
  bool brotli = true;               // false: stored as is (compressed_size == size)
};

// The bytes of a served file, shared between the answers and the decoded-file cache and never
// written to: a view of the executable's own bytes for a file stored as is, or of a decoded copy
// that the pointer keeps alive.
using SharedBytes = std::shared_ptr<const std::string_view>;

struct EmbeddedTable {
  const EmbeddedFile* slots = nullptr;
  std::size_t slot_count = 0;
  const std::uint32_t* seeds = nullptr;  // one per bucket
  std::size_t bucket_count = 0;
  const unsigned char* blob = nullptr;
  std::size_t file_count = 0;
};

class EmbeddedFiles {
 public:
  EmbeddedFiles() = default;
  explicit EmbeddedFiles(const EmbeddedTable& table) : table_(&table) {}

  // The entry stored under exactly `path`, or null.
  const EmbeddedFile* find(std::string_view path) const noexcept;
  // The decompressed bytes of `file` (a copy of them when stored as is); nothing when the stored
  // bytes are damaged.
  std::optional<std::string> decompress(const EmbeddedFile& file) const;
  // The bytes to serve for `file`: the stored bytes themselves, without a copy, when `file` is
  // stored as is; otherwise a freshly decoded buffer. Null when the stored bytes are damaged.
  SharedBytes bytes(const EmbeddedFile& file) const;
  // `find` then `decompress`.
  std::optional<std::string> get(std::string_view path) const;

  std::size_t size() const noexcept { return table_ ? table_->file_count : 0; }

  // Calls `visit(const EmbeddedFile&)` for every stored file, in slot order.
  template <typename Visit>
  void for_each(Visit&& visit) const {
    if (!table_) return;
    for (std::size_t i = 0; i < table_->slot_count; ++i)
      if (!table_->slots[i].path.empty()) visit(table_->slots[i]);
  }

 private:
  const EmbeddedTable* table_ = nullptr;
};

}  // namespace quillmere::shell
