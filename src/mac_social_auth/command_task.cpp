/*
 * Turns the callback-based mac_social_auth into an awaitable for the command dispatcher. The
 * coroutine suspends until the one reply arrives, resumes on its own executor, and converts the
 * reply into a CommandReply.
 */
#include "quillmere/mac_social_auth/command_task.hpp"

#include <memory>

#include <boost/asio/async_result.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "quillmere/mac_social_auth/sign_in_command.hpp"

namespace quillmere::social_auth {

namespace {

// Resumes the waiting task on its own executor when the bridge answers, from whatever thread.
boost::asio::awaitable<SignInReply> sign_in(nlohmann::json args, BridgeCall call,
                                            const AuthAddresses& addresses) {
  // addresses is captured by reference, so the object it names must outlive the wait for the
  // bridge's answer.
  return boost::asio::async_initiate<decltype(boost::asio::use_awaitable), void(SignInReply)>(
      [args = std::move(args), call = std::move(call), &addresses](auto handler) mutable {
        // The awaitable's handler can be moved but not copied, and the callback passed to
        // mac_social_auth is a std::function, which needs a copyable callable; sharing the handler
        // meets that need.
        auto shared = std::make_shared<decltype(handler)>(std::move(handler));
        mac_social_auth(args, call, [shared](SignInReply reply) {
          auto executor = boost::asio::get_associated_executor(*shared);
          // Posting rather than calling directly keeps the resumption off the answering thread and
          // out of mac_social_auth itself, since done may run before that call returns.
          boost::asio::post(executor, [shared, reply = std::move(reply)]() mutable {
            std::move (*shared)(std::move(reply));
          });
        }, addresses);
      },
      boost::asio::use_awaitable);
}

}  // namespace

boost::asio::awaitable<shell::CommandReply> run(nlohmann::json args, BridgeCall call,
                                                const AuthAddresses& addresses) {
  SignInReply reply = co_await sign_in(std::move(args), std::move(call), addresses);
  // ok and the payload pass through unchanged; a failure payload is the bare code text.
  co_return shell::CommandReply{reply.ok, std::move(reply.payload)};
}

}  // namespace quillmere::social_auth
