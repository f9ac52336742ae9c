// Time to serve the largest embedded files through the application's scheme (lookup,
// decompression on the workers, hand-off to the main loop), against copying the same bytes
// uncompressed in memory.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <quillmere/embedded/front_end.hpp>
#include <quillmere/shell/application.hpp>
#include <quillmere/shell/scripted/host.hpp>

using namespace quillmere;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kRounds = 15;
constexpr std::size_t kFiles = 8;

template <typename Work>
double median_ms(Work&& work) {
  std::vector<double> times;
  for (int i = 0; i < kRounds; ++i) {
    const auto start = Clock::now();
    work();
    times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

}  // namespace

int main() {
  const shell::EmbeddedFiles files(embedded::front_end_table());
  std::vector<const shell::EmbeddedFile*> largest;
  files.for_each([&](const shell::EmbeddedFile& file) { largest.push_back(&file); });
  std::sort(largest.begin(), largest.end(), [](auto* a, auto* b) { return a->size > b->size; });
  largest.resize(std::min(kFiles, largest.size()));

  shell::Context context;
  context.assets = files;
  auto app = shell::Builder::with_defaults().build(std::move(context));
  shell::scripted::Host host(*app);

  std::printf("embedded files: %zu; median of %d rounds each\n\n", files.size(), kRounds);
  std::printf("%-48s %10s %10s %10s %10s %10s\n", "file", "size KiB", "packed %", "serve ms", "memcpy ms", "ratio");
  for (const auto* file : largest) {
    const std::string plain = *files.decompress(*file);
    std::string copy(plain.size(), '\0');
    const double serve = median_ms([&] {
      const auto response = host.request(file->path);
      if (!response || response->body.size() != file->size) std::abort();
    });
    const double copy_ms = median_ms([&] {
      std::memcpy(copy.data(), plain.data(), plain.size());
      asm volatile("" : : "r"(copy.data()) : "memory");
    });
    std::printf("%-48.48s %10.1f %10.1f %10.3f %10.4f %10.0fx\n", std::string(file->path).c_str(),
                file->size / 1024.0, 100.0 * file->compressed_size / std::max<std::size_t>(1, file->size), serve,
                copy_ms, serve / std::max(copy_ms, 1e-6));
  }
  return 0;
}
