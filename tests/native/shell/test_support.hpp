// Shared pieces of the shell tests: the real context around the real embedded table, and a
// running application on the scripted backend.
#pragma once

#include <memory>

#include <quillmere/embedded/front_end.hpp>
#include <quillmere/shell/application.hpp>
#include <quillmere/shell/opener.hpp>
#include <quillmere/shell/scripted/host.hpp>

#include "app_context.hpp"

namespace quillmere::testing {

inline shell::EmbeddedFiles front_end() { return shell::EmbeddedFiles(embedded::front_end_table()); }

// Records addresses instead of opening them.
class RecordingLauncher final : public shell::UrlLauncher {
 public:
  std::optional<std::string> open(const std::string& url) override {
    opened.push_back(url);
    return std::nullopt;
  }
  std::vector<std::string> opened;
};

// The program's application (built-in defaults, opener with link interception, `handler`) on
// the scripted backend.
struct RunningApp {
  explicit RunningApp(std::shared_ptr<shell::CommandHandler> handler = nullptr)
      : launcher(std::make_shared<RecordingLauncher>()),
        app(shell::Builder::with_defaults()
                .module(shell::OpenerModule::with_link_interception(launcher))
                .command_handler(std::move(handler))
                .build(app::build_app_context(front_end()))),
        host(std::make_unique<shell::scripted::Host>(*app)) {}

  std::shared_ptr<RecordingLauncher> launcher;
  std::unique_ptr<shell::Application> app;
  std::unique_ptr<shell::scripted::Host> host;  // destroyed first: stops the workers
};

}  // namespace quillmere::testing
