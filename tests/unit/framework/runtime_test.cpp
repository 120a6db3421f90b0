#include "framework/runtime.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace {

TEST(Runtime, SpawnedTasksRunOffTheCallingThreadEvenWhenOthersBlock) {
  // Shared with the tasks, which may still be leaving their wait when the test ends.
  struct Shared {
    std::mutex lock;
    std::condition_variable changed;
    int done = 0;
    bool release = false;
    std::atomic<bool> off_caller{true};
  };
  auto shared = std::make_shared<Shared>();
  const auto caller = std::this_thread::get_id();
  // More blocked tasks than the pool starts with: the pool must grow to run the last one.
  for (int i = 0; i < 12; ++i) {
    shell::runtime::spawn([shared, caller] {
      if (std::this_thread::get_id() == caller) shared->off_caller = false;
      std::unique_lock<std::mutex> hold(shared->lock);
      ++shared->done;
      shared->changed.notify_all();
      shared->changed.wait(hold, [&] { return shared->release; });
    });
  }
  {
    std::unique_lock<std::mutex> hold(shared->lock);
    ASSERT_TRUE(shared->changed.wait_for(hold, std::chrono::seconds(10),
                                         [&] { return shared->done == 12; }));
    shared->release = true;
    shared->changed.notify_all();
  }
  EXPECT_TRUE(shared->off_caller);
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
