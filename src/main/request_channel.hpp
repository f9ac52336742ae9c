// `mac_native_request`: the application command that carries an operation and its arguments to
// the request bridge (native/requests) and turns the bridge's one answer into the page's result.
//
// The page resolves with the answer's `value`, or is rejected with a NativeRequestError object
// {message, code, userCancelled}.
#pragma once

#include <string>
#include <string_view>

#include <boost/asio/awaitable.hpp>
#include <nlohmann/json.hpp>
#include <quillmere/app/native_bridge.hpp>
#include <quillmere/shell/command_handler.hpp>

namespace quillmere::app {

inline constexpr std::string_view kNativeRequestCommand = "mac_native_request";

// The error record of the request channel, read from the bridge and written to the page.
struct NativeRequestError {
  std::string message;
  std::string code;
  bool user_cancelled = false;

  nlohmann::json to_json() const;
};

// The request text: compact JSON {"args":…,"operation":…} with keys sorted at every level.
std::string native_request_text(const std::string& operation, const nlohmann::json& args);

// Reads the bridge's answer bytes as a NativeResponse and gives the page's result.
shell::CommandReply read_native_answer(std::string_view bytes);

// Runs one `mac_native_request` call with already decoded arguments.
boost::asio::awaitable<shell::CommandReply> native_request(std::string operation, nlohmann::json args,
                                                           BridgeEntries bridge);

// The entry pair of the file-saving bridge.
BridgeEntries native_request_bridge();

}  // namespace quillmere::app
