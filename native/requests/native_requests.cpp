// The request bridge: parses the host's request, runs the operation on the main loop and answers
// exactly once through the host's callback.
#include "quillmere/native_requests.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "quillmere/requests/native_files.hpp"
#include "quillmere/requests/platform.hpp"

namespace quillmere::requests {
namespace {

using nlohmann::json;

// This fixed envelope is sent when dumping the real one throws, so the host still receives valid
// JSON of the same shape.
constexpr std::string_view kSerializationFailure =
    R"({"error":{"code":"serialization_error","message":"The native response could not be serialised as JSON.","userCancelled":false},"ok":false})";

json success(json value) { return {{"ok", true}, {"value", std::move(value)}}; }

// `userCancelled` is always false here, because a cancelled save is reported as a success with
// saved false.
json failure(std::string_view code, std::string message) {
  return {{"ok", false},
          {"error", {{"message", std::move(message)}, {"code", code}, {"userCancelled", false}}}};
}

// Serialises the envelope and hands a malloc'd copy to the host. Should the copy itself fail, the
// host still gets its one call, with a null answer, which it reads as an invalid answer.
void send(const json& envelope, quillmere_native_answer_callback callback, void* context) noexcept {
  std::string text;
  try {
    // The replace handler puts U+FFFD in place of invalid UTF-8 instead of throwing. Any other
    // throw falls back to kSerializationFailure.
    text = envelope.dump(-1, ' ', false, json::error_handler_t::replace);
  } catch (...) {
    text = kSerializationFailure;
  }
  // The answer is a strdup copy, which the host releases through
  // quillmere_mac_native_request_free.
  callback(context, ::strdup(text.c_str()));
}

// The one answer of a call; later attempts to answer are dropped.
class Responder {
 public:
  Responder(quillmere_native_answer_callback callback, void* context)
      : callback_(callback), context_(context) {}

  void answer(const json& envelope) {
    // exchange returns the old flag, so only the first caller, on whichever thread, sends; every
    // later call returns here.
    if (answered_.exchange(true)) return;
    send(envelope, callback_, context_);
  }

 private:
  quillmere_native_answer_callback callback_;
  void* context_;
  std::atomic<bool> answered_{false};
};

// Returns the key's string value with white space trimmed, or nothing when the key is missing, is
// not a string, or holds only white space. For example, "  notes.json\n" gives "notes.json".
std::optional<std::string> non_empty_string(const json& object, std::string_view key) {
  const auto found = object.find(key);
  if (found == object.end() || !found->is_string()) return std::nullopt;
  const auto trimmed = trim_white_space(found->get_ref<const std::string&>());
  if (trimmed.empty()) return std::nullopt;
  return std::string(trimmed);
}

void save_file(const json& args, SavePanel& panel, const std::shared_ptr<Responder>& responder) {
  const auto data = args.find("data");
  auto filename = non_empty_string(args, "filename");
  // The data may be an empty string. Only a missing or non-string data field, or a blank filename,
  // is refused.
  if (data == args.end() || !data->is_string() || !filename) {
    responder->answer(failure("invalid_export", "Missing export content or filename."));
    return;
  }
  // The completion captures the responder's shared pointer, which keeps it alive until the panel
  // closes. saved is false when the reader cancelled.
  save_text(data->get<std::string>(), std::move(*filename), panel, [responder](SaveResult result) {
    if (const auto* saved = std::get_if<bool>(&result)) {
      responder->answer(success({{"saved", *saved}}));
    } else {
      responder->answer(failure("export_failed", std::get<SaveFailure>(result).message));
    }
  });
}

// Runs on the main loop.
void perform(const json& request, SavePanel& panel, const std::shared_ptr<Responder>& responder) {
  const auto operation = request.find("operation");
  if (operation == request.end() || !operation->is_string()) {
    responder->answer(failure("invalid_operation", "The request names no operation."));
    return;
  }
  // Missing or non-object args are read as an empty object, so saveFile reports the missing fields
  // instead of the request failing here.
  static const json no_args = json::object();
  const auto found_args = request.find("args");
  const json& args = found_args != request.end() && found_args->is_object() ? *found_args : no_args;

  const auto& name = operation->get_ref<const std::string&>();
  if (name == "saveFile") {
    save_file(args, panel, responder);
  } else {
    responder->answer(failure("unsupported_operation", "The operation \"" + name + "\" is not supported."));
  }
}

}  // namespace
}  // namespace quillmere::requests

extern "C" void quillmere_mac_native_request(const char* request, quillmere_native_answer_callback callback,
                                             void* context) {
  using namespace quillmere::requests;
  // Without a callback no answer can be delivered, so the request is dropped.
  if (callback == nullptr) return;

  // Parsing without exceptions yields a discarded value on bad JSON, and a null request is treated
  // the same way.
  auto parsed = request ? json::parse(request, nullptr, false) : json(json::value_t::discarded);
  if (parsed.is_discarded() || !parsed.is_object()) {
    // Parse failures are answered on the calling thread, before anything is posted to the main
    // loop.
    send(failure("invalid_request", "The request is not a valid JSON object."), callback, context);
    return;
  }
  const Platform platform = current_platform();
  // The lambda owns the parsed request and shares the panel and responder, so all three outlive
  // this call until the main loop runs perform.
  platform.main_queue->post(
      [request = std::move(parsed), panel = platform.save_panel,
       responder = std::make_shared<Responder>(callback, context)] { perform(request, *panel, responder); });
}

// Frees an answer produced by send's strdup.
extern "C" void quillmere_mac_native_request_free(char* answer) { std::free(answer); }
