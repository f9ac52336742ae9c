// Time to serve the embedded files through the application's scheme (lookup, decoding on the
// workers or the decoded-file cache, hand-off to the main loop), against copying the same bytes
// in memory. Targets: every file's first serve within 5 ms; a repeated serve of the largest
// files within 20 times a copy of them.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <sys/resource.h>
#include <string>
#include <thread>
#include <vector>

#include <quillmere/embedded/front_end.hpp>
#include <quillmere/shell/application.hpp>
#include <quillmere/shell/scripted/host.hpp>

using namespace quillmere;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kRounds = 15;
constexpr std::size_t kLargest = 8;
constexpr double kFirstServeLimitMs = 5.0;
constexpr double kRepeatRatioLimit = 20.0;

template <typename Work>
double time_ms(Work&& work) {
  const auto start = Clock::now();
  work();
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The processor time this thread has spent, in milliseconds: unlike the elapsed time, it leaves
// out the time the thread waited while other work on a busy machine had the processor.
double thread_cpu_ms() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

template <typename Work>
double median_ms(Work&& work) {
  std::vector<double> times;
  for (int i = 0; i < kRounds; ++i) times.push_back(time_ms(work));
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

void serve(shell::scripted::Host& host, const shell::EmbeddedFile& file) {
  const auto response = host.request(file.path);
  if (!response || !response->body || response->body->size() != file.size) std::abort();
}

}  // namespace

int main() {
  const shell::EmbeddedFiles files(embedded::front_end_table());
  std::vector<const shell::EmbeddedFile*> all;
  files.for_each([&](const shell::EmbeddedFile& file) { all.push_back(&file); });
  std::sort(all.begin(), all.end(), [](auto* a, auto* b) { return a->size > b->size; });
  // The web view asks for the entry page first, so the process's first decoding (its cold start:
  // the decoder's code and dictionary paged in, about 2–3 ms of processor time at load 20) is the
  // entry page's, whatever else is asked for later.
  std::stable_partition(all.begin(), all.end(), [](auto* file) { return file->path == "/index.html"; });

  shell::Context context;
  context.assets = files;
  auto app = shell::Builder::with_defaults().build(std::move(context));
  shell::scripted::Host host(*app);

  // First serves, each file once, the entry page and then the largest first, in a process that has
  // served nothing yet.
  // The minor page faults of this thread: each one is the kernel mapping a fresh page of memory.
  const auto minor_faults = [] {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
  };
  const long faults_before = minor_faults();
  std::vector<double> first(all.size());
  std::vector<double> first_cpu(all.size());
  for (std::size_t i = 0; i < all.size(); ++i) {
    const double cpu_before = thread_cpu_ms();
    first[i] = time_ms([&] { serve(host, *all[i]); });
    first_cpu[i] = thread_cpu_ms() - cpu_before;
  }
  const long first_faults = minor_faults() - faults_before;
  const auto slowest = std::max_element(first.begin(), first.end()) - first.begin();

  double load[3] = {0, 0, 0};
  getloadavg(load, 3);
  std::printf("load average: %.1f %.1f %.1f on %u cores\n", load[0], load[1], load[2],
              std::thread::hardware_concurrency());
  std::printf("embedded files: %zu (%zu stored as they are)\n", all.size(),
              static_cast<std::size_t>(std::count_if(all.begin(), all.end(), [](auto* f) { return !f->brotli; })));
  std::printf("slowest first serve: %.3f ms (%s); target <= %.0f ms: %s\n", first[slowest],
              std::string(all[slowest]->path).c_str(), kFirstServeLimitMs,
              first[slowest] <= kFirstServeLimitMs ? "met" : "MISSED");
  std::vector<double> sorted = first;
  std::sort(sorted.begin(), sorted.end());
  std::printf("first serves: median %.3f ms, 99th percentile %.3f ms, %zu of %zu over %.0f ms\n",
              sorted[sorted.size() / 2], sorted[sorted.size() * 99 / 100],
              static_cast<std::size_t>(std::count_if(first.begin(), first.end(),
                                                     [](double ms) { return ms > kFirstServeLimitMs; })),
              first.size(), kFirstServeLimitMs);
  const auto busiest = std::max_element(first_cpu.begin(), first_cpu.end()) - first_cpu.begin();
  double cpu_total = 0;
  for (double ms : first_cpu) cpu_total += ms;
  std::printf("first serves in processor time: slowest %.3f ms (%s), all %zu together %.2f ms with %ld page faults\n\n",
              first_cpu[busiest], std::string(all[busiest]->path).c_str(), first_cpu.size(), cpu_total, first_faults);

  std::printf("largest files; repeated serve and copy: median of %d rounds\n", kRounds);
  std::printf("%-46s %9s %8s %9s %10s %10s %7s\n", "file", "size KiB", "stored %", "first ms", "repeat ms",
              "copy ms", "ratio");
  double worst_ratio = 0;
  for (std::size_t i = 0; i < std::min(kLargest, all.size()); ++i) {
    const auto* file = all[i];
    const std::string plain = *files.decompress(*file);
    std::string copy(plain.size(), '\0');
    const double repeat = median_ms([&] { serve(host, *file); });
    const double copy_ms = median_ms([&] {
      std::memcpy(copy.data(), plain.data(), plain.size());
      asm volatile("" : : "r"(copy.data()) : "memory");
    });
    const double ratio = repeat / std::max(copy_ms, 1e-6);
    worst_ratio = std::max(worst_ratio, ratio);
    std::printf("%-46.46s %9.1f %8.1f %9.3f %10.4f %10.4f %6.1fx\n", std::string(file->path).c_str(),
                file->size / 1024.0, 100.0 * file->compressed_size / std::max<std::size_t>(1, file->size), first[i],
                repeat, copy_ms, ratio);
  }
  std::printf("\nworst repeated serve: %.1fx a copy; target <= %.0fx: %s\n", worst_ratio, kRepeatRatioLimit,
              worst_ratio <= kRepeatRatioLimit ? "met" : "MISSED");
  return 0;
}
