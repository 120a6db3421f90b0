#include "framework/runtime.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace {

TEST(Runtime, SpawnedTasksRunOffTheCallingThreadEvenWhenOthersBlock) {
  std::mutex lock;
  std::condition_variable changed;
  int done = 0;
  bool release = false;
  const auto caller = std::this_thread::get_id();
  std::atomic<bool> off_caller{true};
  // More blocked tasks than the pool starts with: the pool must grow to run the last one.
  for (int i = 0; i < 12; ++i) {
    shell::runtime::spawn([&] {
      if (std::this_thread::get_id() == caller) off_caller = false;
      std::unique_lock<std::mutex> hold(lock);
      ++done;
      changed.notify_all();
      changed.wait(hold, [&] { return release; });
    });
  }
  {
    std::unique_lock<std::mutex> hold(lock);
    ASSERT_TRUE(changed.wait_for(hold, std::chrono::seconds(10), [&] { return done == 12; }));
    release = true;
    changed.notify_all();
  }
  EXPECT_TRUE(off_caller);
}

TEST(Runtime, BlockingJoinGivesTheValueOrTaskFailed) {
  auto good = shell::runtime::spawn_blocking<int>([] { return 7; });
  EXPECT_EQ(*good.join(), 7);
  auto bad = shell::runtime::spawn_blocking<int>([]() -> int { throw std::runtime_error("boom"); });
  auto joined = bad.join();
  ASSERT_FALSE(joined.ok());
  EXPECT_EQ(joined.error(), "task failed: boom");
}

}  // namespace
