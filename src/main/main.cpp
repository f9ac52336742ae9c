// The process entry: assembles the window shell application (the shell's defaults, the opener
// with link interception, the command dispatcher, the application context built on its own
// thread) and hands the main thread to the shell's event loop. Every start-up failure ends the
// process with status 101 and a report on standard error.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include <quillmere/embedded/front_end.hpp>
#include <quillmere/shell/application.hpp>
#include <quillmere/shell/gtk/run.hpp>
#include <quillmere/shell/opener.hpp>

#include "app_context.hpp"
#include "dispatcher.hpp"

namespace {

[[noreturn]] void fail(const std::string& report) {
  std::fprintf(stderr, "quillmere: %s\n", report.c_str());
  std::fflush(stderr);
  std::_Exit(101);
}

}  // namespace

int main([[maybe_unused]] int argc, [[maybe_unused]] char** argv) {
  using namespace quillmere;

  auto builder = shell::Builder::with_defaults();
  builder.module(shell::OpenerModule::with_link_interception());
  builder.command_handler(std::make_shared<app::Dispatcher>(app::application_commands()));

  const shell::EmbeddedFiles files(embedded::front_end_table());
  app::ContextSource source = app::built_in_source();
  shell::gtk::RunOptions options;
#ifdef QUILLMERE_TEST_BUILD
  // Test builds only: a WebDriver session may drive the window, and a test may plant a defect
  // in the built-in values to see the start-up failure.
  options.allow_automation = argc == 2 && std::strcmp(argv[1], "--automation") == 0;
  if (const char* defect = std::getenv("QUILLMERE_TEST_CONTEXT_DEFECT"); defect && *defect) source.version = defect;
#endif

  auto built = app::build_on_context_thread([files, source] { return app::build_app_context(files, source); });
  if (auto* failure = std::get_if<app::ThreadCreateFailure>(&built))
    fail("unable to create thread with 8MiB stack: " + failure->error);
  if (auto* failure = std::get_if<app::ContextBuildFailure>(&built))
    fail("the generated application context panicked during its creation: " + failure->reason);

  auto application = builder.build(std::move(std::get<shell::Context>(built)));
  if (auto error = shell::gtk::run(*application, options)) fail("error while running Quillmere application: " + *error);
  return 0;
}
