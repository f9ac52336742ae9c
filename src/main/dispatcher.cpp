/*
 * Implements the dispatcher, its argument decoding and the coroutine run for each command.
 * Argument errors are caught inside the coroutine and become a failed reply carrying the error's
 * text. Any other exception leaves the coroutine, and invoke's completion handler reports it as
 * "Command {name} failed: {what}".
 */
#include "dispatcher.hpp"

#include <algorithm>
#include <exception>
#include <thread>
#include <utility>
#include <vector>

#include <boost/asio/co_spawn.hpp>

#include <quillmere/mac_social_auth/command_task.hpp>

#include "request_channel.hpp"

namespace quillmere::app {
namespace {

using nlohmann::json;

// Only booleans and numbers show their value; for example, 42 gives "number `42`". The default
// case also names binary and discarded values "object".
std::string describe_type(const json& value) {
  switch (value.type()) {
    case json::value_t::null: return "null";
    case json::value_t::boolean: return "boolean `" + value.dump() + "`";
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
    case json::value_t::number_float: return "number `" + value.dump() + "`";
    case json::value_t::string: return "string";
    case json::value_t::array: return "array";
    default: return "object";
  }
}

json& find_arg(json& args, std::string_view key, std::string_view command) {
  // An `args` that is not an object is treated as having no keys, so the key is reported as
  // missing.
  const auto found = args.is_object() ? args.find(key) : args.end();
  if (found == args.end()) {
    throw CommandArgumentError(key, command,
                               "command " + std::string(command) + " missing required key " + std::string(key));
  }
  return *found;
}

// Walks with an explicit stack, so measuring cannot itself recurse deeply. The top value is depth
// 1, so [[1]] has depth 3. The walk stops as soon as the limit is passed, so a result above
// kMaxArgumentDepth means only "too deep", not the true depth.
std::size_t depth_of(const json& value) {
  std::size_t deepest = 0;
  std::vector<std::pair<const json*, std::size_t>> pending{{&value, 1}};
  while (!pending.empty()) {
    const auto [node, depth] = pending.back();
    pending.pop_back();
    deepest = std::max(deepest, depth);
    if (deepest > kMaxArgumentDepth) break;
    if (node->is_structured()) {
      for (const auto& child : *node) pending.emplace_back(&child, depth + 1);
    }
  }
  return deepest;
}

// Runs a handler and turns an argument error into the shell's rejection.
boost::asio::awaitable<shell::CommandReply> run_command(const CommandTask& task, json args) {
  std::string argument_error;
  try {
    // Only CommandArgumentError is caught here; any other exception leaves this coroutine and
    // reaches invoke's completion handler.
    co_return co_await task(std::move(args));
  } catch (const CommandArgumentError& e) {
    argument_error = e.what();
  }
  co_return shell::CommandReply{false, argument_error};
}

}  // namespace

CommandArgumentError::CommandArgumentError(std::string_view key, std::string_view command, std::string_view problem)
    : std::runtime_error("invalid args `" + std::string(key) + "` for command `" + std::string(command) +
                         "`: " + std::string(problem)) {}

template <>
json take_arg<json>(json& args, std::string_view key, std::string_view command) {
  // The value is moved out, leaving null under the key, so taking the same key a second time
  // yields null.
  auto& value = find_arg(args, key, command);
  if (depth_of(value) > kMaxArgumentDepth) {
    throw CommandArgumentError(key, command,
                               "nested more than " + std::to_string(kMaxArgumentDepth) + " levels deep");
  }
  return std::move(value);
}

template <>
std::string take_arg<std::string>(json& args, std::string_view key, std::string_view command) {
  auto& value = find_arg(args, key, command);
  if (!value.is_string()) {
    throw CommandArgumentError(key, command, "invalid type: " + describe_type(value) + ", expected a string");
  }
  return std::move(value.get_ref<std::string&>());
}

Dispatcher::Dispatcher(CommandTable commands, std::size_t workers)
    : commands_(std::move(commands)), workers_(std::max<std::size_t>(workers, 1)) {}

Dispatcher::~Dispatcher() {
  if (!pool_) return;
  // join waits for every worker to leave before the pool and the command table are destroyed.
  pool_->stop();
  pool_->join();
}

boost::asio::thread_pool& Dispatcher::pool() {
  // call_once lets concurrent first commands create exactly one pool; later calls only read pool_.
  std::call_once(pool_started_, [this] { pool_.emplace(workers_); });
  return *pool_;
}

// hardware_concurrency may report 0 when it cannot tell; that becomes one worker.
std::size_t Dispatcher::default_worker_count() { return std::max(1u, std::thread::hardware_concurrency()); }

bool Dispatcher::handles(std::string_view name) const { return commands_.find(name) != commands_.end(); }

void Dispatcher::invoke(shell::CommandCall call, shell::ReplyFn reply) {
  const auto command = commands_.find(call.name);
  if (command == commands_.end()) {
    reply({false, "Command " + call.name + " not found"});
    return;
  }
  // The coroutine keeps a reference to the table's handler, which lives as long as this
  // Dispatcher. args and name are different members of `call`, so moving each into a different
  // argument does not depend on evaluation order.
  boost::asio::co_spawn(
      pool(), run_command(command->second, std::move(call.args)),
      [reply = std::move(reply), name = std::move(call.name)](std::exception_ptr failure, shell::CommandReply answer) {
        if (!failure) {
          reply(std::move(answer));
          return;
        }
        std::string description = "unknown failure";
        try {
          std::rethrow_exception(failure);
        } catch (const std::exception& e) {
          description = e.what();
        } catch (...) {
        }
        reply({false, "Command " + name + " failed: " + description});
      });
}

CommandTable application_commands() {
  CommandTable commands;
  commands.emplace(social_auth::kCommandName, [](json args) {
    return social_auth::run(take_arg<json>(args, "args", social_auth::kCommandName));
  });
  commands.emplace(kNativeRequestCommand, [](json args) {
    // Keys are taken in this order, so a call missing both reports `operation`.
    auto operation = take_arg<std::string>(args, "operation", kNativeRequestCommand);
    auto request_args = take_arg<json>(args, "args", kNativeRequestCommand);
    return native_request(std::move(operation), std::move(request_args), native_request_bridge());
  });
  return commands;
}

}  // namespace quillmere::app
