#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "framework/command.h"

namespace {

TEST(Responder, OnlyTheFirstOfManyThreadsAnswers) {
  std::atomic<int> delivered{0};
  std::atomic<int> winners{0};
  nlohmann::json seen;
  shell::Responder responder([&](shell::CommandReply reply) {
    ++delivered;
    seen = reply.value;
  });
  std::vector<std::thread> threads;
  for (int i = 0; i < 16; ++i) {
    shell::Responder copy = responder;
    threads.emplace_back([copy, i, &winners] {
      if (copy.resolve(i)) ++winners;
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(delivered.load(), 1);
  EXPECT_EQ(winners.load(), 1);
  EXPECT_TRUE(responder.answered());
  EXPECT_FALSE(responder.reject("late"));
  EXPECT_TRUE(seen.is_number_integer());
}

TEST(Responder, DroppedUnansweredSendsNothingAndReleasesTheSink) {
  int delivered = 0;
  auto resource = std::make_shared<int>(7);
  std::weak_ptr<int> watch = resource;
  {
    shell::Responder responder([&delivered, resource](shell::CommandReply) { ++delivered; });
    resource.reset();
    shell::Responder copy = responder;
  }
  EXPECT_EQ(delivered, 0);
  EXPECT_TRUE(watch.expired());
}

TEST(Responder, ErrorReplyKeepsItsText) {
  shell::CommandReply got;
  shell::Responder responder([&](shell::CommandReply reply) { got = reply; });
  EXPECT_TRUE(responder.reject("Command x not found"));
  EXPECT_FALSE(got.ok);
  EXPECT_EQ(got.value, "Command x not found");
  EXPECT_FALSE(shell::Responder().resolve(1));  // an empty responder never answers
}

}  // namespace
