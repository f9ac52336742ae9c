/*
 * Turns a native request into the bridge's JSON text, sends it over the native-request bridge, and
 * reads the answer back into a shell reply. Every failure becomes a failed reply whose value is a
 * {message, code, userCancelled} object. That covers a bridge that never answered, an answer of
 * the wrong JSON shape, and an error the bridge reported. Only an answer with `ok` true and a
 * non-null `value` succeeds.
 */
#include "request_channel.hpp"

#include <utility>
#include <variant>

#include <quillmere/native_requests.h>

namespace quillmere::app {
namespace {

using nlohmann::json;

shell::CommandReply reject(std::string code, std::string message) {
  return {false, NativeRequestError{std::move(message), std::move(code), false}.to_json()};
}

shell::CommandReply invalid_response(const std::string& description) {
  return reject("invalid_response", "The native bridge returned invalid JSON: " + description);
}

// Checks that `error` has the three fields of a NativeRequestError; returns what is wrong.
std::string error_record_problem(const json& error) {
  if (!error.is_object()) return "`error` is not an object";
  // `userCancelled` must be a boolean; `message` and `code` must be strings.
  for (const auto& [key, is_string] : {std::pair{"message", true}, {"code", true}, {"userCancelled", false}}) {
    const auto field = error.find(key);
    if (field == error.end()) return std::string("`error` is missing the field `") + key + "`";
    if (is_string ? !field->is_string() : !field->is_boolean()) {
      return std::string("`error.") + key + "` should be " + (is_string ? "a string" : "a boolean");
    }
  }
  return {};
}

}  // namespace

json NativeRequestError::to_json() const {
  return {{"message", message}, {"code", code}, {"userCancelled", user_cancelled}};
}

std::string native_request_text(const std::string& operation, const json& args) {
  // nlohmann's objects keep their keys sorted, so `args` is written sorted at every level; the
  // outer object's two keys are written in their sorted order here.
  const auto write = [](const json& value) { return value.dump(-1, ' ', false, json::error_handler_t::replace); };
  return R"({"args":)" + write(args) + R"(,"operation":)" + write(operation) + "}";
}

shell::CommandReply read_native_answer(std::string_view bytes) {
  json answer;
  try {
    answer = json::parse(bytes);
  } catch (const json::parse_error& e) {
    return invalid_response(e.what());
  }
  if (!answer.is_object()) return invalid_response("the answer is not an object");
  const auto ok = answer.find("ok");
  if (ok == answer.end()) return invalid_response("the answer is missing the field `ok`");
  if (!ok->is_boolean()) return invalid_response("`ok` should be a boolean");

  const auto value = answer.find("value");
  const auto error = answer.find("error");
  // A present but null `error` counts as absent, so {"ok":true,"value":1,"error":null} succeeds.
  const bool has_error = error != answer.end() && !error->is_null();
  if (has_error) {
    // A malformed error record is refused even when `ok` is true.
    if (auto problem = error_record_problem(*error); !problem.empty()) return invalid_response(problem);
  }

  if (ok->get<bool>()) {
    // A null value counts as missing, so an operation with nothing to return must still answer
    // with a non-null value.
    if (value == answer.end() || value->is_null()) {
      return reject("missing_response_value", "The native bridge answered ok without a value.");
    }
    return {true, std::move(*value)};
  }
  if (!has_error) return reject("unknown_error", "The native bridge reported a failure without an error.");
  // error_record_problem has already checked all three fields, so these reads cannot throw.
  return {false, NativeRequestError{(*error)["message"].get<std::string>(), (*error)["code"].get<std::string>(),
                                    (*error)["userCancelled"].get<bool>()}
                     .to_json()};
}

boost::asio::awaitable<shell::CommandReply> native_request(std::string operation, json args,
                                                           BridgeEntries bridge) {
  auto outcome = co_await call_bridge(bridge, native_request_text(operation, args));
  if (const auto* failure = std::get_if<BridgeFailure>(&outcome)) {
    if (*failure == BridgeFailure::request_contains_nul) {
      co_return reject("invalid_request", "The request text contains a NUL byte.");
    }
    co_return reject("bridge_closed", "The native bridge closed without answering.");
  }
  co_return read_native_answer(std::get<std::string>(outcome));
}

BridgeEntries native_request_bridge() {
  return {quillmere_mac_native_request, quillmere_mac_native_request_free};
}

}  // namespace quillmere::app
