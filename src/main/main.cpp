// The process entry: assembles the window shell application (the shell's defaults, the opener
// with link interception, the command dispatcher, the application context built on its own
// thread) and hands the main thread to the shell's event loop. Every start-up failure ends the
// process with status 101 and a report on standard error.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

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

#ifdef QUILLMERE_TEST_BUILD
// Test builds only: a desktop test runs its stand-in services on ports of its own choosing and
// names them in QUILLMERE_TEST_TRANSLATION_SERVICE_URL and QUILLMERE_TEST_AUTH_SERVICE_URL; this
// hands them to the page (the front end's build configuration reads them at start), so two test
// runs on one machine never contend for the configured development ports.
bool is_loopback_origin_with_port(std::string_view url) {
  if (!url.empty() && url.back() == '/') url.remove_suffix(1);
  for (std::string_view prefix : {"http://127.0.0.1:", "http://localhost:", "http://[::1]:"}) {
    if (!url.starts_with(prefix)) continue;
    std::string_view port = url.substr(prefix.size());
    return !port.empty() && port.size() <= 5 && port.find_first_not_of("0123456789") == std::string_view::npos;
  }
  return false;
}

/** The page script that names the stand-ins' addresses from the environment; empty when none is set. */
std::string test_services_script() {
  nlohmann::json services = nlohmann::json::object();
  for (auto [key, variable] : {std::pair{"translationServiceUrl", "QUILLMERE_TEST_TRANSLATION_SERVICE_URL"},
                               std::pair{"authServiceUrl", "QUILLMERE_TEST_AUTH_SERVICE_URL"}}) {
    const char* value = std::getenv(variable);
    if (!value || !*value) continue;
    if (!is_loopback_origin_with_port(value))
      fail(std::string(variable) + " must be plain http on loopback with a port, not \"" + value + "\"");
    services[key] = value;
  }
  if (services.empty()) return {};
  return "Object.defineProperty(window, '__quillmereTestServices', { value: Object.freeze(" + services.dump() + ") });";
}

class TestServicesModule final : public quillmere::shell::Module {
 public:
  explicit TestServicesModule(std::string script) : script_(std::move(script)) {}
  std::string_view name() const override { return "test-services"; }
  std::string page_script() const override { return script_; }
  bool has_command(std::string_view) const override { return false; }
  void invoke(quillmere::shell::BuiltinCall, quillmere::shell::ReplyFn) override {}

 private:
  std::string script_;
};
#endif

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
  if (auto script = test_services_script(); !script.empty())
    builder.module(std::make_unique<TestServicesModule>(std::move(script)));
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
