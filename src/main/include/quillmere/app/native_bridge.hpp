// The host side of the native bridge convention.
//
// Every platform bridge is a pair of plain C entry points over NUL-terminated UTF-8 JSON text:
//   submit(request, callback, context)  returns at once; the bridge later calls
//                                       callback(context, answer) exactly once, from any thread,
//                                       with an answer allocated by the bridge;
//   free(answer)                        releases such an answer (null is allowed).
// `submit_to_bridge` hands one request to a bridge. The context is a heap box holding the request
// text and the caller's continuation; the host's answer callback copies the answer, frees it
// through the bridge's free entry, hands the copy on and frees the box. `call_bridge` is the same
// call awaited on a one-shot channel, without holding a thread while the bridge works.
#pragma once

#include <functional>
#include <string>
#include <variant>

#include <boost/asio/awaitable.hpp>

namespace quillmere::app {

using BridgeAnswerCallback = void (*)(void* context, char* answer);

struct BridgeEntries {
  void (*submit)(const char* request, BridgeAnswerCallback callback, void* context);
  void (*free_answer)(char* answer);
};

enum class BridgeFailure {
  request_contains_nul,  // nothing was sent
  bridge_closed,         // the bridge let go of the call without answering
};

// The answer's bytes (empty when the bridge answered with a null pointer), or why there is none.
using BridgeOutcome = std::variant<std::string, BridgeFailure>;
using BridgeOutcomeFn = std::function<void(BridgeOutcome)>;

// Sends `request_text` to the bridge. `on_outcome` runs exactly once: at once for a text holding a
// NUL byte (nothing is sent), otherwise on whichever thread the bridge answers from, possibly
// before this returns.
void submit_to_bridge(BridgeEntries bridge, std::string request_text, BridgeOutcomeFn on_outcome);

// Sends `request_text` to the bridge and waits, without a time limit, for its one answer. Must be
// awaited on an executor whose execution context outlives the wait; an answer that arrives after
// the waiting task is gone is dropped.
boost::asio::awaitable<BridgeOutcome> call_bridge(BridgeEntries bridge, std::string request_text);

}  // namespace quillmere::app

// The host's answer callback: the address passed to every bridge's submit entry. A null context
// is ignored; a null answer is read as an empty answer.
extern "C" void quillmere_host_answer(void* context, char* answer) noexcept;
