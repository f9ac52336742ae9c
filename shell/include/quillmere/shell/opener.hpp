// The opener module: opens addresses in the system's default handler. With link interception on
// it adds a click script to every page that hands qualifying link clicks to `open_url`.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include <quillmere/shell/module.hpp>

namespace quillmere::shell {

class UrlLauncher {
 public:
  virtual ~UrlLauncher() = default;
  // Opens `url` with the system's default handler; the error text on failure.
  virtual std::optional<std::string> open(const std::string& url) = 0;
};

// Asks the desktop (GIO) for the default handler of the address's scheme.
class SystemUrlLauncher final : public UrlLauncher {
 public:
  std::optional<std::string> open(const std::string& url) override;
};

// The page script that intercepts link clicks.
std::string_view link_interception_script();

class OpenerModule final : public Module {
 public:
  OpenerModule(std::shared_ptr<UrlLauncher> launcher, bool intercept_links)
      : launcher_(std::move(launcher)), intercept_links_(intercept_links) {}

  static std::unique_ptr<OpenerModule> with_link_interception(
      std::shared_ptr<UrlLauncher> launcher = std::make_shared<SystemUrlLauncher>()) {
    return std::make_unique<OpenerModule>(std::move(launcher), true);
  }

  std::string_view name() const override { return "opener"; }
  std::string page_script() const override;
  bool has_command(std::string_view command) const override { return command == "open_url"; }
  void invoke(BuiltinCall call, ReplyFn reply) override;

 private:
  std::shared_ptr<UrlLauncher> launcher_;
  bool intercept_links_;
};

}  // namespace quillmere::shell
