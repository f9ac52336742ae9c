/*
 * Opens addresses with the desktop's default handler through GIO. The opener module checks a
 * call's url argument against its permission scope before launching, and it can add a
 * link-interception page script.
 */
#include <quillmere/shell/opener.hpp>

#include <gio/gio.h>

#include "page_scripts.hpp"

namespace quillmere::shell {

std::optional<std::string> SystemUrlLauncher::open(const std::string& url) {
  GError* error = nullptr;
  if (g_app_info_launch_default_for_uri(url.c_str(), nullptr, &error)) return std::nullopt;
  // Success returns nothing, and a failure that sets no GError still returns a message.
  std::string message = error ? error->message : "no handler";
  g_clear_error(&error);
  return message;
}

std::string_view link_interception_script() { return scripts::kLinkInterception; }

std::string OpenerModule::page_script() const {
  return intercept_links_ ? std::string(link_interception_script()) : std::string();
}

void OpenerModule::invoke(BuiltinCall call, ReplyFn reply) {
  const auto url = call.args.find("url");
  if (url == call.args.end()) return reply({false, invalid_args("url", call.command, "missing field `url`")});
  if (!url->is_string())
    return reply({false, invalid_args("url", call.command, "invalid type: expected a string")});
  const std::string address = url->get<std::string>();
  // A grant without a URL scope permits no address.
  if (!call.permission.scope || !call.permission.scope->permits(address))
    return reply({false, "Not allowed to open url " + address});
  if (auto error = launcher_->open(address)) return reply({false, *error});
  reply({true, nullptr});
}

}  // namespace quillmere::shell
