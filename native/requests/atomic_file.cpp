#include "quillmere/requests/atomic_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <system_error>

namespace quillmere::requests {
namespace {

std::string describe(const std::filesystem::path& target, int error) {
  return "The file \"" + target.filename().string() +
         "\" could not be saved: " + std::generic_category().message(error) + ".";
}

std::string random_suffix() {
  static constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  thread_local std::mt19937_64 generator{std::random_device{}()};
  std::uniform_int_distribution<std::size_t> pick(0, sizeof kAlphabet - 2);
  std::string suffix(8, ' ');
  for (auto& c : suffix) c = kAlphabet[pick(generator)];
  return suffix;
}

constexpr int kMaxLinks = 40;  // as the kernel's own limit on following links

// The file that writing to `target` reaches: `target` itself, or the end of its chain of symbolic
// links (which need not exist yet). Fails with ELOOP on a longer or circular chain.
bool follow_links(std::filesystem::path& target, int& error) {
  for (int hops = 0; hops <= kMaxLinks; ++hops) {
    struct stat status {};
    if (::lstat(target.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return true;
    std::error_code ec;
    const std::filesystem::path next = std::filesystem::read_symlink(target, ec);
    if (ec) {
      error = ec.value();
      return false;
    }
    target = next.is_absolute() ? next : target.parent_path() / next;
  }
  error = ELOOP;
  return false;
}

// Gives the temporary file the replaced file's owner, group and permissions. Owner and group go
// first (changing them clears set-ID bits); when the owner cannot be given, the group may still be.
void take_over_attributes(int fd, const struct stat& replaced) {
  if (::fchown(fd, replaced.st_uid, replaced.st_gid) != 0) {
    [[maybe_unused]] const int ignored = ::fchown(fd, static_cast<uid_t>(-1), replaced.st_gid);
  }
  ::fchmod(fd, replaced.st_mode & 0777);
}

// Creates a fresh temporary file beside `target`, with the permissions a new file gets.
int create_temporary(const std::filesystem::path& target, std::filesystem::path& temporary) {
  for (int attempt = 0; attempt < 32; ++attempt) {
    temporary = target.parent_path() / ("." + target.filename().string() + "." + random_suffix() + ".tmp");
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

bool write_all(int fd, std::string_view content) {
  while (!content.empty()) {
    const ssize_t written = ::write(fd, content.data(), content.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    content.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

void sync_folder(const std::filesystem::path& folder) {
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

std::optional<std::string> write_file_atomically(const std::filesystem::path& chosen,
                                                 std::string_view content) {
  std::filesystem::path target = chosen;
  if (int error = 0; !follow_links(target, error)) return describe(chosen, error);
  struct stat replaced {};
  const bool replacing = ::stat(target.c_str(), &replaced) == 0;

  std::filesystem::path temporary;
  const int fd = create_temporary(target, temporary);
  if (fd < 0) return describe(chosen, errno);
  if (replacing) take_over_attributes(fd, replaced);

  bool ok = write_all(fd, content) && ::fsync(fd) == 0;
  int error = ok ? 0 : errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (ok && ::rename(temporary.c_str(), target.c_str()) != 0) {
    ok = false;
    error = errno;
  }
  if (!ok) {
    ::unlink(temporary.c_str());
    return describe(chosen, error);
  }
  sync_folder(target.parent_path());
  return std::nullopt;
}

}  // namespace quillmere::requests
