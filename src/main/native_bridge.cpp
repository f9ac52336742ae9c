#include "native_bridge.hpp"

#include <memory>
#include <utility>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/experimental/concurrent_channel.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

namespace quillmere::app {
namespace {

using AnswerChannel =
    boost::asio::experimental::concurrent_channel<void(boost::system::error_code, std::string)>;

// The sending end of one call's channel. The waiting task owns the channel; the box only watches
// it, so an answer that arrives after the task is gone is dropped.
class AnswerBox {
 public:
  AnswerBox(const std::shared_ptr<AnswerChannel>& channel, void (*free_answer)(char*))
      : channel_(channel), free_answer_(free_answer) {}
  AnswerBox(const AnswerBox&) = delete;
  AnswerBox& operator=(const AnswerBox&) = delete;

  // Dropping the box unsent closes the channel: the waiting task ends with bridge_closed.
  ~AnswerBox() {
    if (sent_) return;
    if (auto channel = channel_.lock()) channel->close();
  }

  void release_answer(char* answer) const { free_answer_(answer); }

  void send(std::string bytes) {
    sent_ = true;
    if (auto channel = channel_.lock()) channel->try_send(boost::system::error_code{}, std::move(bytes));
  }

 private:
  std::weak_ptr<AnswerChannel> channel_;
  void (*free_answer_)(char*);
  bool sent_ = false;
};

}  // namespace

boost::asio::awaitable<BridgeOutcome> call_bridge(BridgeEntries bridge, std::string request_text) {
  if (request_text.find('\0') != std::string::npos) co_return BridgeFailure::request_contains_nul;

  const auto channel = std::make_shared<AnswerChannel>(co_await boost::asio::this_coro::executor, 1);
  bridge.submit(request_text.c_str(), quillmere_host_answer,
                std::make_unique<AnswerBox>(channel, bridge.free_answer).release());

  auto [error, bytes] = co_await channel->async_receive(boost::asio::as_tuple(boost::asio::use_awaitable));
  if (error) co_return BridgeFailure::bridge_closed;
  co_return std::move(bytes);
}

}  // namespace quillmere::app

extern "C" void quillmere_host_answer(void* context, char* answer) noexcept {
  if (context == nullptr) return;
  std::unique_ptr<quillmere::app::AnswerBox> box(static_cast<quillmere::app::AnswerBox*>(context));
  std::string bytes;
  if (answer != nullptr) {
    bytes = answer;
    box->release_answer(answer);
  }
  box->send(std::move(bytes));
}
