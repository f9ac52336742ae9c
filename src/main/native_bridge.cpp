#include <quillmere/app/native_bridge.hpp>

#include <memory>
#include <utility>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/experimental/concurrent_channel.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

namespace quillmere::app {
namespace {

// One call in flight: the request text stays alive until the bridge has answered. Dropped without
// an answer, it ends the call as bridge_closed.
class PendingCall {
 public:
  PendingCall(std::string request, void (*free_answer)(char*), BridgeOutcomeFn on_outcome)
      : request_(std::move(request)), free_answer_(free_answer), on_outcome_(std::move(on_outcome)) {}
  PendingCall(const PendingCall&) = delete;
  PendingCall& operator=(const PendingCall&) = delete;

  ~PendingCall() {
    if (on_outcome_) on_outcome_(BridgeFailure::bridge_closed);
  }

  const char* request() const { return request_.c_str(); }

  void answer(char* answer) {
    std::string bytes;
    if (answer != nullptr) {
      bytes = answer;
      free_answer_(answer);
    }
    BridgeOutcomeFn on_outcome = std::exchange(on_outcome_, nullptr);
    on_outcome(std::move(bytes));
  }

 private:
  std::string request_;
  void (*free_answer_)(char*);
  BridgeOutcomeFn on_outcome_;
};

using OutcomeChannel =
    boost::asio::experimental::concurrent_channel<void(boost::system::error_code, BridgeOutcome)>;

}  // namespace

void submit_to_bridge(BridgeEntries bridge, std::string request_text, BridgeOutcomeFn on_outcome) {
  if (request_text.find('\0') != std::string::npos) {
    on_outcome(BridgeFailure::request_contains_nul);
    return;
  }
  auto pending = std::make_unique<PendingCall>(std::move(request_text), bridge.free_answer, std::move(on_outcome));
  const char* request = pending->request();
  // From here the box belongs to the answer callback, which may run before submit returns.
  bridge.submit(request, quillmere_host_answer, pending.release());
}

boost::asio::awaitable<BridgeOutcome> call_bridge(BridgeEntries bridge, std::string request_text) {
  // The waiting task owns the channel; the call only watches it.
  const auto channel = std::make_shared<OutcomeChannel>(co_await boost::asio::this_coro::executor, 1);
  submit_to_bridge(bridge, std::move(request_text), [watched = std::weak_ptr(channel)](BridgeOutcome outcome) {
    if (auto channel = watched.lock()) channel->try_send(boost::system::error_code{}, std::move(outcome));
  });

  auto [error, outcome] = co_await channel->async_receive(boost::asio::as_tuple(boost::asio::use_awaitable));
  if (error) co_return BridgeFailure::bridge_closed;
  co_return std::move(outcome);
}

}  // namespace quillmere::app

extern "C" void quillmere_host_answer(void* context, char* answer) noexcept {
  if (context == nullptr) return;
  std::unique_ptr<quillmere::app::PendingCall> pending(static_cast<quillmere::app::PendingCall*>(context));
  pending->answer(answer);
}
