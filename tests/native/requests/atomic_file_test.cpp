// A save replaces the chosen file whole or leaves it as it was.
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <quillmere/requests/atomic_file.hpp>

#include "bridge_harness.hpp"

namespace quillmere::testing {
namespace {

constexpr std::string_view kOld = "the reader's earlier export";

struct AtomicWrite : ::testing::Test {
  TempFolder folder;
  std::filesystem::path target = folder.path / "notes.md";
  void SetUp() override { ASSERT_TRUE(g_file_set_contents(target.c_str(), kOld.data(), -1, nullptr)); }
};

TEST_F(AtomicWrite, AFailedWriteLeavesTheExistingFileAndNoTemporary) {
  // Writes past 4 KiB fail with EFBIG: the new content cannot be written in full.
  const auto previous_handler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit previous{};
  getrlimit(RLIMIT_FSIZE, &previous);
  rlimit limit = previous;
  limit.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);

  const auto failure = requests::write_file_atomically(target, std::string(64 * 1024, 'n'));

  setrlimit(RLIMIT_FSIZE, &previous);
  std::signal(SIGXFSZ, previous_handler);
  ASSERT_TRUE(failure.has_value());
  EXPECT_NE(failure->find("notes.md"), std::string::npos) << *failure;
  EXPECT_EQ(read_file(target), kOld);
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"notes.md"});
}

TEST_F(AtomicWrite, AProcessKilledHalfwayLeavesTheExistingFileWhole) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The kernel kills the child with SIGXFSZ in the middle of writing the new content.
    rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    std::signal(SIGXFSZ, SIG_DFL);
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = 4096;
    setrlimit(RLIMIT_FSIZE, &limit);
    requests::write_file_atomically(target, std::string(64 * 1024, 'n'));
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
  EXPECT_EQ(read_file(target), kOld);
}

TEST_F(AtomicWrite, ASuccessfulWriteReplacesTheContentWhole) {
  const std::string content(256 * 1024, 'n');
  EXPECT_EQ(requests::write_file_atomically(target, content), std::nullopt);
  EXPECT_EQ(read_file(target), content);
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"notes.md"});
}

}  // namespace
}  // namespace quillmere::testing
