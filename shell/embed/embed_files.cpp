// Build-time generator of the embedded file table.
//
//   quillmere-embed DIST_DIR OUT_CPP OUT_BLOB DEPFILE
//
// Brotli-compresses every regular file below DIST_DIR into OUT_BLOB (or stores it as it is when
// brotli does not halve it, as for PDF files, fonts and the PDF library's character maps, or when
// it is too large to decode on a request without making the page wait) and writes OUT_CPP: the
// table of paths, offsets and sizes with the seeds of a two-level perfect hash, and the blob
// pulled in with `.incbin`. DEPFILE lists every file and folder read, so that a changed, added or
// removed file regenerates the table. Outputs are rewritten only when their content changes.
#include <brotli/encode.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <quillmere/shell/path_hash.hpp>

namespace fs = std::filesystem;
using quillmere::shell::path_hash;

namespace {

constexpr int kBrotliQuality = 11;
constexpr int kBrotliWindow = 22;
// A file is stored compressed only when brotli saves at least this share of its size. Text (the
// scripts, styles, pages) shrinks to a third or less and decodes quickly; binary data (fonts, the
// PDF library's character maps) shrinks by a quarter or so and decodes slowly, into fresh memory
// the kernel maps page by page: on a busy machine its first serve took milliseconds for a few KiB
// saved. Stored as it is, it is answered with the executable's own bytes.
constexpr double kMinimumSaving = 0.5;
// Files are decoded on the main loop when the page asks for them, so a compressed file must decode
// in a fraction of a millisecond; a larger one (the PDF library's worker, the application's largest
// chunks, the sample book) is stored as it is and served from the executable's own bytes, with no
// work at all on its first request.
constexpr std::size_t kLargestCompressed = 64u << 10;

struct Input {
  std::string key;  // "/assets/index-….js"
  fs::path file;
  std::string stored;  // brotli-compressed, or the file itself
  std::size_t size = 0;
  bool brotli = true;
};

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_if_changed(const fs::path& path, const std::string& content) {
  std::error_code ec;
  if (fs::exists(path, ec) && read_file(path) == content) return;
  fs::create_directories(path.parent_path());
  const fs::path temp = path.string() + ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    if (!out) throw std::runtime_error("cannot write " + temp.string());
  }
  fs::rename(temp, path);
}

std::string compress(const std::string& bytes) {
  std::string out(BrotliEncoderMaxCompressedSize(bytes.size()), '\0');
  std::size_t out_size = out.size();
  if (!BrotliEncoderCompress(kBrotliQuality, kBrotliWindow, BROTLI_MODE_GENERIC, bytes.size(),
                             reinterpret_cast<const uint8_t*>(bytes.data()), &out_size,
                             reinterpret_cast<uint8_t*>(out.data())))
    throw std::runtime_error("brotli compression failed");
  out.resize(out_size);
  return out;
}

void compress_all(std::vector<Input>& inputs) {
  std::atomic<std::size_t> next{0};
  std::string failure;
  std::mutex failure_lock;
  auto work = [&] {
    for (std::size_t i; (i = next++) < inputs.size();) {
      try {
        std::string bytes = read_file(inputs[i].file);
        inputs[i].size = bytes.size();
        std::string compressed = bytes.size() <= kLargestCompressed ? compress(bytes) : std::string();
        inputs[i].brotli = !compressed.empty() &&
                           static_cast<double>(compressed.size()) <= (1.0 - kMinimumSaving) * bytes.size();
        inputs[i].stored = inputs[i].brotli ? std::move(compressed) : std::move(bytes);
      } catch (const std::exception& e) {
        std::lock_guard lock(failure_lock);
        failure = e.what();
      }
    }
  };
  const unsigned workers = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
  std::vector<std::thread> threads;
  for (unsigned i = 0; i < workers; ++i) threads.emplace_back(work);
  for (auto& t : threads) t.join();
  if (!failure.empty()) throw std::runtime_error(failure);
}

struct PerfectHash {
  std::vector<std::uint32_t> seeds;   // per bucket
  std::vector<std::int64_t> slots;    // input index or -1
};

// Hash and displace: buckets are placed largest first, each trying seeds until all of its keys
// land in distinct free slots.
PerfectHash build_hash(const std::vector<Input>& inputs) {
  const std::size_t n = inputs.size();
  const std::size_t bucket_count = std::max<std::size_t>(1, (n + 3) / 4);
  const std::size_t slot_count = std::max<std::size_t>(1, n + n / 4 + 1);
  std::vector<std::vector<std::size_t>> buckets(bucket_count);
  for (std::size_t i = 0; i < n; ++i) buckets[path_hash(inputs[i].key, 0) % bucket_count].push_back(i);
  std::vector<std::size_t> order(bucket_count);
  for (std::size_t b = 0; b < bucket_count; ++b) order[b] = b;
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return buckets[a].size() > buckets[b].size(); });

  PerfectHash hash{std::vector<std::uint32_t>(bucket_count, 0), std::vector<std::int64_t>(slot_count, -1)};
  for (std::size_t b : order) {
    if (buckets[b].empty()) continue;
    bool placed = false;
    for (std::uint32_t seed = 1; seed < 10'000'000 && !placed; ++seed) {
      std::vector<std::size_t> taken;
      for (std::size_t i : buckets[b]) {
        const std::size_t slot = path_hash(inputs[i].key, seed) % slot_count;
        if (hash.slots[slot] != -1 || std::find(taken.begin(), taken.end(), slot) != taken.end()) break;
        taken.push_back(slot);
      }
      if (taken.size() != buckets[b].size()) continue;
      for (std::size_t k = 0; k < taken.size(); ++k) hash.slots[taken[k]] = static_cast<std::int64_t>(buckets[b][k]);
      hash.seeds[b] = seed;
      placed = true;
    }
    if (!placed) throw std::runtime_error("no perfect hash seed found");
  }
  return hash;
}

// A C++ string literal for arbitrary bytes (octal escapes cannot run into the next character).
std::string literal(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c >= 0x20 && c < 0x7f && c != '?') {
      out += static_cast<char>(c);
    } else {
      char buf[5];
      std::snprintf(buf, sizeof buf, "\\%03o", c);
      out += buf;
    }
  }
  return out + "\"";
}

std::string depfile_path(const fs::path& path) {
  std::string out;
  for (char c : path.string()) {
    if (c == ' ' || c == '#' || c == '\\') out += '\\';
    if (c == '$') out += '$';
    out += c;
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::cerr << "usage: quillmere-embed DIST_DIR OUT_CPP OUT_BLOB DEPFILE\n";
    return 2;
  }
  try {
    const fs::path dist = fs::absolute(argv[1]).lexically_normal();
    const fs::path out_cpp = fs::absolute(argv[2]);
    const fs::path out_blob = fs::absolute(argv[3]);
    const fs::path depfile = fs::absolute(argv[4]);
    if (!fs::is_regular_file(dist / "index.html"))
      throw std::runtime_error(dist.string() + "/index.html is missing: build the front end first (npm run build)");

    std::vector<Input> inputs;
    std::vector<fs::path> folders{dist};
    for (const auto& entry : fs::recursive_directory_iterator(dist)) {
      if (entry.is_directory()) folders.push_back(entry.path());
      if (!entry.is_regular_file()) continue;
      const std::string key = "/" + entry.path().lexically_relative(dist).generic_string();
      inputs.push_back({key, entry.path(), {}, 0});
    }
    std::sort(inputs.begin(), inputs.end(), [](const Input& a, const Input& b) { return a.key < b.key; });
    compress_all(inputs);
    const PerfectHash hash = build_hash(inputs);

    std::string blob;
    std::vector<std::size_t> offsets;
    for (const auto& input : inputs) {
      offsets.push_back(blob.size());
      blob += input.stored;
    }

    std::ostringstream gen;
    gen << "// Generated by quillmere-embed from " << dist.filename().string() << "/; do not edit.\n"
        << "// " << inputs.size() << " files, " << blob.size() << " bytes stored, blob size "
        << blob.size() << ", checksum " << path_hash(blob, 0) << ".\n"
        << "#include <quillmere/embedded/front_end.hpp>\n\n"
        << "__asm__(\".section .rodata.quillmere_front_end,\\\"a\\\",@progbits\\n\"\n"
        << "        \".balign 16\\n\"\n"
        << "        \".type quillmere_front_end_blob, @object\\n\"\n"
        << "        \"quillmere_front_end_blob:\\n\"\n"
        << "        \".incbin \" " << literal(literal(out_blob.string())) << " \"\\n\"\n"
        << "        \".byte 0\\n\"\n"
        << "        \".previous\\n\");\n\n"
        << "extern \"C\" const unsigned char quillmere_front_end_blob[];\n\n"
        << "namespace quillmere::embedded {\nnamespace {\n\n"
        << "constexpr shell::EmbeddedFile kSlots[] = {\n";
    for (std::int64_t index : hash.slots) {
      if (index < 0) {
        gen << "    {},\n";
        continue;
      }
      const auto& input = inputs[static_cast<std::size_t>(index)];
      gen << "    {" << literal(input.key) << ", " << offsets[static_cast<std::size_t>(index)] << "u, "
          << input.stored.size() << "u, " << input.size << "u, " << (input.brotli ? "true" : "false") << "},\n";
    }
    gen << "};\n\nconstexpr std::uint32_t kSeeds[] = {";
    for (std::size_t b = 0; b < hash.seeds.size(); ++b) gen << (b % 16 ? " " : "\n    ") << hash.seeds[b] << "u,";
    gen << "\n};\n\n"
        << "constexpr shell::EmbeddedTable kTable{kSlots, " << hash.slots.size() << "u, kSeeds, "
        << hash.seeds.size() << "u, quillmere_front_end_blob, " << inputs.size() << "u};\n\n"
        << "}  // namespace\n\n"
        << "const shell::EmbeddedTable& front_end_table() noexcept { return kTable; }\n\n"
        << "}  // namespace quillmere::embedded\n";

    write_if_changed(out_blob, blob);
    write_if_changed(out_cpp, gen.str());

    std::string deps = depfile_path(out_cpp) + ":";
    for (const auto& folder : folders) deps += " \\\n  " + depfile_path(folder);
    for (const auto& input : inputs) deps += " \\\n  " + depfile_path(input.file);
    write_if_changed(depfile, deps + "\n");
  } catch (const std::exception& e) {
    std::cerr << "quillmere-embed: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
