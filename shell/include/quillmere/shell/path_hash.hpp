// The hash of the embedded file table. Shared by the build-time generator (which picks the
// per-bucket seeds) and the run-time lookup, so both sides agree on every slot.
#pragma once

#include <cstdint>
#include <string_view>

namespace quillmere::shell {

// FNV-1a over the bytes, started from a seed-dependent basis, then a 64-bit finaliser so that
// nearby seeds give unrelated slots.
constexpr std::uint64_t path_hash(std::string_view text, std::uint64_t seed) noexcept {
  std::uint64_t h = 0xcbf29ce484222325ULL ^ (seed * 0x9e3779b97f4a7c15ULL);
  for (char c : text) {
    h ^= static_cast<unsigned char>(c);
    h *= 0x100000001b3ULL;
  }
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdULL;
  h ^= h >> 33;
  h *= 0xc4ceb9fe1a85ec53ULL;
  h ^= h >> 33;
  return h;
}

}  // namespace quillmere::shell
