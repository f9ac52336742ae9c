// A save replaces the chosen file whole or leaves it as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <utility>
#include <vector>

#include <quillmere/requests/atomic_file.hpp>

#include "bridge_harness.hpp"

namespace quillmere::testing {
namespace {

constexpr std::string_view kOld = "the reader's earlier export";

// Fixture for the replacement tests: each test gets a fresh temporary folder holding notes.md with
// kOld. SetUp writes that file, so every save replaces an existing file. `target` can use
// `folder.path` because `folder` is declared first and so is constructed first.
struct AtomicWrite : ::testing::Test {
  TempFolder folder;
  std::filesystem::path target = folder.path / "notes.md";
  // A length of -1 makes GLib write up to the terminating NUL, which the string literal behind
  // kOld provides.
  void SetUp() override { ASSERT_TRUE(g_file_set_contents(target.c_str(), kOld.data(), -1, nullptr)); }
};

TEST_F(AtomicWrite, AFailedWriteLeavesTheExistingFileAndNoTemporary) {
  // Writes past 4 KiB fail with EFBIG: the new content cannot be written in full.
  const auto previous_handler = std::signal(SIGXFSZ, SIG_IGN);
  // The previous limit is saved so it can be restored. SIGXFSZ is ignored first, so going past the
  // limit makes the write fail with EFBIG instead of killing the test process.
  rlimit previous{};
  getrlimit(RLIMIT_FSIZE, &previous);
  rlimit limit = previous;
  // Only the soft limit is lowered, to 4096 bytes. The 65536-byte content below is 16 times that,
  // so the write cannot finish.
  limit.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);

  const auto failure = requests::write_file_atomically(target, std::string(64 * 1024, 'n'));

  // The limit and the handler are restored before any assertion. A failing ASSERT returns early
  // and would otherwise leave the 4 KiB limit in place for the tests that follow.
  setrlimit(RLIMIT_FSIZE, &previous);
  std::signal(SIGXFSZ, previous_handler);
  ASSERT_TRUE(failure.has_value());
  EXPECT_NE(failure->find("notes.md"), std::string::npos) << *failure;
  EXPECT_EQ(read_file(target), kOld);
  // The folder must list only notes.md, so whatever the save wrote before failing has been
  // removed.
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"notes.md"});
}

// The limit and the default signal action apply only to the forked child. The parent then checks
// what the killed child left behind.
TEST_F(AtomicWrite, AProcessKilledHalfwayLeavesTheExistingFileWhole) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The kernel kills the child with SIGXFSZ in the middle of writing the new content.
    rlimit no_core{0, 0};
    // Core dumps are turned off so the killed child leaves no core file.
    setrlimit(RLIMIT_CORE, &no_core);
    // Unlike the previous test, SIGXFSZ keeps its default action here, so passing the limit ends
    // the child partway through the write.
    std::signal(SIGXFSZ, SIG_DFL);
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = 4096;
    setrlimit(RLIMIT_FSIZE, &limit);
    requests::write_file_atomically(target, std::string(64 * 1024, 'n'));
    // If the write returned instead of killing the child, the child exits normally and WIFSIGNALED
    // below fails. `_exit` skips destructors, so the child's copy of TempFolder does not remove
    // the folder the parent still checks.
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
  EXPECT_EQ(read_file(target), kOld);
}

// No limit is set here. 256 KiB must arrive intact, and the folder must again hold only notes.md.
TEST_F(AtomicWrite, ASuccessfulWriteReplacesTheContentWhole) {
  const std::string content(256 * 1024, 'n');
  EXPECT_EQ(requests::write_file_atomically(target, content), std::nullopt);
  EXPECT_EQ(read_file(target), content);
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"notes.md"});
}


mode_t mode_of(const std::filesystem::path& path) {
  struct stat status {};
  EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
  // The mask keeps the permission, set-user-ID, set-group-ID and sticky bits and drops the
  // file-type bits; for example, st_mode 0100644 gives 0644.
  return status.st_mode & 07777;
}

uid_t owner_of(const std::filesystem::path& path) {
  struct stat status {};
  EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
  return status.st_uid;
}

// One id used as both user and group in the privileged tests below.
constexpr uid_t kNobody = 65534;

// Each case gives the mode set on the file before the save and the mode expected on the
// replacement.
struct ModeCase {
  mode_t before;
  mode_t after;
};

class ReplacedMode : public AtomicWrite, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(ReplacedMode, IsKept) {
  ASSERT_EQ(::chmod(target.c_str(), GetParam().before), 0);
  ASSERT_EQ(requests::write_file_atomically(target, "new"), std::nullopt);
  EXPECT_EQ(read_file(target), "new");
  EXPECT_EQ(mode_of(target), GetParam().after);
}

// The read-only 0444 file is still replaced and keeps its mode. The last case starts at 04755 and
// expects 0755, so the set-user-ID bit is not carried over.
INSTANTIATE_TEST_SUITE_P(Modes, ReplacedMode,
                         ::testing::Values(ModeCase{0600, 0600}, ModeCase{0640, 0640}, ModeCase{0755, 0755},
                                           ModeCase{0444, 0444},
                                           ModeCase{04755, 0755}));  // no set-user-ID on a written export

// The test is skipped unless the effective user id is 0, because chown to another user needs
// privilege.
TEST_F(AtomicWrite, AReplacedFileKeepsItsOwnerWhenTheProcessMayGiveIt) {
  if (::geteuid() != 0) GTEST_SKIP() << "only a privileged process may give a file to another owner";
  // The file is handed to kNobody first, so the save, running as root, must give the replacement
  // that same user and group.
  ASSERT_EQ(::chown(target.c_str(), kNobody, kNobody), 0);
  ASSERT_EQ(requests::write_file_atomically(target, "new"), std::nullopt);
  struct stat status {};
  ASSERT_EQ(::stat(target.c_str(), &status), 0);
  EXPECT_EQ(status.st_uid, kNobody);
  EXPECT_EQ(status.st_gid, kNobody);
}

TEST_F(AtomicWrite, AnOwnerThatCannotBeGivenStillLetsTheSaveSucceedWithTheMode) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs a privileged process to run the save as another user";
  // The folder is opened to everyone so the unprivileged child can create new entries in it. The
  // target stays root's file but is writable by others.
  ASSERT_EQ(::chmod(folder.path.c_str(), 0777), 0);
  ASSERT_EQ(::chmod(target.c_str(), 0646), 0);  // root's file, writable by others
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // setgid runs before setuid because giving up the user id first would remove the right to
    // change the group. Exit status 2 marks a failed drop.
    if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) _exit(2);
    // write_file_atomically returns an error text on failure, so exit status 1 means the save
    // failed and 0 means it succeeded.
    _exit(requests::write_file_atomically(target, "new") ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(read_file(target), "new");
  // The child could not give the replacement back to root, so the file now belongs to kNobody, yet
  // the 0646 mode is still carried over.
  EXPECT_EQ(owner_of(target), kNobody);
  EXPECT_EQ(mode_of(target), 0646u);
}

// A link setup: each pair creates a link in the folder, `chosen` is the path handed to the save,
// and `written` is the regular file expected to receive the content.
struct LinkCase {
  const char* name;
  std::vector<std::pair<const char*, const char*>> links;  // link name in the folder -> where it points
  const char* chosen;                                       // what the panel returns
  const char* written;                                      // the regular file that gets the content
};

class SymbolicLink : public ::testing::TestWithParam<LinkCase> {};

TEST_P(SymbolicLink, IsWrittenThroughAndStays) {
  TempFolder folder;
  // Every case starts with real/notes.md holding "old"; the links are made on top of it.
  std::filesystem::create_directory(folder.path / "real");
  ASSERT_TRUE(g_file_set_contents((folder.path / "real/notes.md").c_str(), "old", -1, nullptr));
  for (const auto& [name, to] : GetParam().links) {
    // A target starting with "/" is prefixed with the folder's path to make an absolute link
    // inside the test folder. For example, "/real/notes.md" becomes "<folder>/real/notes.md".
    // Other targets stay relative to the link's own folder.
    const std::string points_to = std::string(to).starts_with("/") ? (folder.path.string() + to) : to;
    std::filesystem::create_symlink(points_to, folder.path / name);
  }
  ASSERT_EQ(requests::write_file_atomically(folder.path / GetParam().chosen, "new"), std::nullopt);
  EXPECT_EQ(read_file(folder.path / GetParam().written), "new");
  // symlink_status does not follow links, so this proves the file written is a regular file and
  // not a link.
  EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(folder.path / GetParam().written)));
  // Every link is still a link afterwards, so the save wrote through the chain instead of
  // replacing the link with a file.
  for (const auto& link : GetParam().links)
    EXPECT_TRUE(std::filesystem::is_symlink(folder.path / link.first)) << link.first;
  std::vector<std::string> real;
  for (const auto& entry : std::filesystem::directory_iterator(folder.path / "real")) real.push_back(entry.path().filename());
  std::sort(real.begin(), real.end());
  const std::string written_name = std::filesystem::path(GetParam().written).filename();
  std::vector<std::string> expected{"notes.md"};
  // Only the dangling case names a different file, so its expected listing is {"new.md",
  // "notes.md"}; the others expect just notes.md.
  if (written_name != "notes.md") expected.push_back(written_name);
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(real, expected);  // no temporary left behind
}

// The chain case resolves a.md to b.md to real/notes.md. The dangling case points at real/new.md,
// which does not exist yet and is created by the save.
INSTANTIATE_TEST_SUITE_P(
    Links, SymbolicLink,
    ::testing::Values(LinkCase{"absolute", {{"link.md", "/real/notes.md"}}, "link.md", "real/notes.md"},
                      LinkCase{"relative", {{"link.md", "real/notes.md"}}, "link.md", "real/notes.md"},
                      LinkCase{"chain", {{"a.md", "b.md"}, {"b.md", "real/notes.md"}}, "a.md", "real/notes.md"},
                      LinkCase{"dangling", {{"link.md", "real/new.md"}}, "link.md", "real/new.md"}),
    [](const auto& info) { return std::string(info.param.name); });

// a.md and b.md point at each other. The save must fail, name a.md in its message, and leave only
// the two links in the folder.
TEST(SymbolicLinkLoop, IsRefusedAndWritesNothing) {
  TempFolder folder;
  std::filesystem::create_symlink("b.md", folder.path / "a.md");
  std::filesystem::create_symlink("a.md", folder.path / "b.md");
  const auto failure = requests::write_file_atomically(folder.path / "a.md", "new");
  ASSERT_TRUE(failure.has_value());
  EXPECT_NE(failure->find("a.md"), std::string::npos) << *failure;
  auto entries = folder.entries();
  std::sort(entries.begin(), entries.end());
  EXPECT_EQ(entries, (std::vector<std::string>{"a.md", "b.md"}));
}

}  // namespace
}  // namespace quillmere::testing
