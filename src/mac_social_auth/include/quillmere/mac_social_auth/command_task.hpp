// `mac_social_auth` as a task of the command dispatcher: the checks, the wait for the bridge's
// one answer (suspended, holding no worker) and the checks of that answer.
#pragma once

#include <boost/asio/awaitable.hpp>
#include <nlohmann/json.hpp>
#include <quillmere/shell/command_handler.hpp>

#include "quillmere/mac_social_auth/auth_addresses.hpp"
#include "quillmere/mac_social_auth/bridge_call.hpp"
#include "quillmere/mac_social_auth/sign_in_command.hpp"

namespace quillmere::social_auth {

// `args` is the command's one argument, any JSON value. The reply resolves the page's call with
// the answer's value or rejects it with a bare error code.
boost::asio::awaitable<shell::CommandReply> run(nlohmann::json args, BridgeCall call = sign_in_bridge_call(),
                                                const AuthAddresses& addresses = AuthAddresses::built_in());

}  // namespace quillmere::social_auth
