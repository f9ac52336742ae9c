/*
 * Builds the shell context from compiled-in values after checking the three that must parse: the
 * version, the development address and the window pattern. The first of these that fails throws
 * ContextDefect, and nothing is built. build_on_context_thread runs such a build on a new pthread
 * with a chosen stack size and joins it. It returns a variant holding the context, the
 * thread-creation error, or the text of whatever the build threw.
 */
#include "app_context.hpp"

#include <pthread.h>

#include <cstring>
#include <optional>

#include <boost/url/parse.hpp>
#include <quillmere/build_config.hpp>

#include "default_icon.hpp"

namespace quillmere::app {
namespace {

constexpr std::string_view kFrontendDist = "../dist";

// A window pattern is a glob over labels: any text without control characters, not empty.
bool valid_window_pattern(std::string_view pattern) {
  // Refuses an empty pattern and any byte below 0x20 or equal to 0x7F. Bytes from 0x80 up pass, so
  // non-ASCII labels are allowed.
  if (pattern.empty()) return false;
  for (unsigned char c : pattern)
    if (c < 0x20 || c == 0x7f) return false;
  return true;
}

shell::WindowConfig main_window() {
  shell::WindowConfig window;
  window.label = "main";
  window.url = "index.html";
  window.title = std::string(build_config::kWindowTitle);
  window.width = 1280;
  window.height = 840;
  window.min_width = 960;
  window.min_height = 640;
  window.overlay_title_bar = true;
  window.hidden_title = true;
  window.drag_drop_enabled = true;
  window.user_agent_name = std::string(build_config::kDesktopUserAgentToken);
  window.user_agent_version = std::string(build_config::kVersion);
  return window;
}

}  // namespace

ContextSource built_in_source() {
  return {std::string(build_config::kVersion), std::string(build_config::kDevUrl), "main"};
}

shell::Context build_app_context(shell::EmbeddedFiles files, const ContextSource& source) {
  const auto version = shell::Version::parse(source.version);
  if (!version) throw ContextDefect("the version \"" + source.version + "\" is not a semantic version");
  // Only an absolute URI passes, so a value with no scheme, such as "index.html", is a defect.
  if (!boost::urls::parse_absolute_uri(source.dev_url))
    throw ContextDefect("the development address \"" + source.dev_url + "\" does not parse");
  if (!valid_window_pattern(source.window_pattern))
    throw ContextDefect("the window pattern \"" + source.window_pattern + "\" does not compile");

  shell::Context context;
  context.identity = {
      std::string(build_config::kProductName),
      *version,
      std::string(build_config::kIdentifier),
      std::string(build_config::kDescription),
      std::string(build_config::kPublisher),
      std::string(build_config::kProgramName),
      source.dev_url,
      std::string(kFrontendDist),
      {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png", "icons/icon.icns", "icons/icon.ico"},
  };
  context.windows = {main_window()};
  context.content_security_policy = std::nullopt;
  // sizeof counts every pixel byte only because kDefaultIconRgba is an array rather than a
  // pointer; the bytes are copied into the context.
  context.default_icon = {kDefaultIconSize, kDefaultIconSize,
                          std::vector<std::uint8_t>(kDefaultIconRgba, kDefaultIconRgba + sizeof kDefaultIconRgba)};
  context.assets = files;

  const std::vector<std::string> windows{source.window_pattern};
  auto permissions = shell::core_default_permissions(windows);
  permissions.push_back({"opener", "open_url", windows, shell::PageContext::local,
                         shell::UrlScope{{"https://*"}, {}}});
  context.permissions = shell::PermissionList(std::move(permissions));
  return context;
}

namespace {

struct ContextJob {
  std::function<shell::Context()> build;
  std::optional<shell::Context> context;
  std::optional<std::string> failure;
};

void* run_context_job(void* data) {
  auto* job = static_cast<ContextJob*>(data);
  pthread_setname_np(pthread_self(), kContextThreadName);
  // Every exception is caught and kept as text, since one that leaves a thread's start routine
  // would end the process.
  try {
    job->context = job->build();
  } catch (const std::exception& e) {
    job->failure = e.what();
  } catch (...) {
    job->failure = "unknown failure";
  }
  return nullptr;
}

}  // namespace

ContextThreadResult build_on_context_thread(std::function<shell::Context()> build, std::size_t stack_size) {
  ContextJob job{std::move(build), std::nullopt, std::nullopt};
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  // Setting the stack size can fail. In that case no thread is created, and that error is reported
  // as a creation failure.
  int error = pthread_attr_setstacksize(&attributes, stack_size);
  pthread_t thread;
  if (error == 0) error = pthread_create(&thread, &attributes, run_context_job, &job);
  pthread_attr_destroy(&attributes);
  if (error != 0) return ThreadCreateFailure{std::strerror(error) + std::string(" (os error ") + std::to_string(error) + ")"};
  // `job` lives in this frame and the thread writes into it, so it is read only after the join.
  pthread_join(thread, nullptr);
  if (job.failure) return ContextBuildFailure{*job.failure};
  return std::move(*job.context);
}

}  // namespace quillmere::app
