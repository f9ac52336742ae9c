/*
 * Looks up files in an embedded table and hands out their bytes. find hashes the path twice, bytes
 * gives a shared view for serving, and decompress or get return a copied string.
 */
#include <quillmere/shell/embedded_files.hpp>

#include <brotli/decode.h>

#include <quillmere/shell/path_hash.hpp>

namespace quillmere::shell {

const EmbeddedFile* EmbeddedFiles::find(std::string_view path) const noexcept {
  if (!table_ || table_->slot_count == 0 || path.empty()) return nullptr;
  // The first hash picks a bucket whose seed feeds the second hash, which picks the slot. Since
  // every path lands on some slot, the stored path is compared before the slot is returned.
  const std::uint32_t seed = table_->seeds[path_hash(path, 0) % table_->bucket_count];
  const EmbeddedFile& slot = table_->slots[path_hash(path, seed) % table_->slot_count];
  return slot.path == path ? &slot : nullptr;
}

std::optional<std::string> EmbeddedFiles::decompress(const EmbeddedFile& file) const {
  if (!file.brotli) {
    // A stored file must record equal compressed and plain sizes; otherwise it counts as damaged.
    if (file.compressed_size != file.size) return std::nullopt;
    return std::string(reinterpret_cast<const char*>(table_->blob + file.offset), file.size);
  }
  std::string out(file.size, '\0');
  std::size_t out_size = out.size();
  const auto result = BrotliDecoderDecompress(file.compressed_size, table_->blob + file.offset, &out_size,
                                              reinterpret_cast<std::uint8_t*>(out.data()));
  // The decoded length must equal the recorded size exactly, so shorter output counts as a
  // failure.
  if (result != BROTLI_DECODER_RESULT_SUCCESS || out_size != file.size) return std::nullopt;
  return out;
}

SharedBytes EmbeddedFiles::bytes(const EmbeddedFile& file) const {
  const auto* stored = reinterpret_cast<const char*>(table_->blob + file.offset);
  if (!file.brotli) {
    if (file.compressed_size != file.size) return nullptr;
    return std::make_shared<const std::string_view>(stored, file.size);
  }
  // One allocation holds the view and the decoded bytes behind it; the bytes are not zeroed first,
  // since the decoder writes every one of them (or the buffer is dropped).
  struct Decoded {
    std::string_view view;
    std::unique_ptr<char[]> data;
  };
  auto decoded = std::make_shared<Decoded>();
  decoded->data = std::make_unique_for_overwrite<char[]>(file.size);
  std::size_t out_size = file.size;
  const auto result = BrotliDecoderDecompress(file.compressed_size, table_->blob + file.offset, &out_size,
                                              reinterpret_cast<std::uint8_t*>(decoded->data.get()));
  if (result != BROTLI_DECODER_RESULT_SUCCESS || out_size != file.size) return nullptr;
  decoded->view = std::string_view(decoded->data.get(), file.size);
  // The aliasing constructor returns a pointer to the view that keeps the whole Decoded object,
  // and with it the buffer, alive.
  return SharedBytes(decoded, &decoded->view);
}

std::optional<std::string> EmbeddedFiles::get(std::string_view path) const {
  const EmbeddedFile* file = find(path);
  if (!file) return std::nullopt;
  return decompress(*file);
}

}  // namespace quillmere::shell
