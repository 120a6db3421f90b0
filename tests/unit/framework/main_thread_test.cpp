#include "framework/main_thread.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

namespace mt = shell::main_thread;

TEST(MainThread, CallsRunOnTheLoopThreadAndFailAfterItEnded) {
  mt::bind_current_thread();
  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  std::thread::id loop_thread = std::this_thread::get_id();
  std::thread::id ran_on;
  std::atomic<bool> was_main{true};
  support::Status<> waited = support::ok_status();
  support::Status<> after = support::ok_status();
  support::Status<> posted_after = support::ok_status();

  std::thread worker([&] {
    was_main = mt::is_main_thread();
    waited = mt::call([&] { ran_on = std::this_thread::get_id(); });
    auto value = mt::call_for<int>([] { return 41 + 1; });
    EXPECT_EQ(*value, 42);
    // End the loop from the loop itself, then ask again.
    (void)mt::post([&] {
      mt::end_loop();
      g_main_loop_quit(loop);
    });
    while (!mt::loop_ended()) std::this_thread::yield();
    after = mt::call([] { ADD_FAILURE() << "ran after the loop ended"; });
    posted_after = mt::post([] {});
  });
  g_main_loop_run(loop);  // a plain GLib loop stands in for the GTK one
  worker.join();
  g_main_loop_unref(loop);

  EXPECT_FALSE(was_main);
  ASSERT_TRUE(waited.ok());
  EXPECT_EQ(ran_on, loop_thread);
  EXPECT_EQ(after.error(), mt::kLoopGone);
  EXPECT_EQ(posted_after.error(), mt::kLoopGone);
}

TEST(MainThread, AWaiterIsReleasedWhenTheLoopEndsBeforeItsWorkRan) {
  mt::bind_current_thread();
  std::atomic<bool> queued{false};
  support::Status<> result = support::ok_status();
  std::thread worker([&] {
    queued = true;
    result = mt::call([] { ADD_FAILURE() << "dropped work ran"; });
  });
  // The loop never runs: ending it must wake the waiting worker.
  while (!queued) std::this_thread::yield();
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  mt::end_loop();
  worker.join();
  EXPECT_EQ(result.error(), mt::kLoopGone);
}

TEST(MainThread, OnTheMainThreadCallRunsAtOnceAndPostWaitsForTheLoop) {
  mt::bind_current_thread();
  std::vector<int> order;
  ASSERT_TRUE(mt::post([&] { order.push_back(2); }).ok());
  ASSERT_TRUE(mt::call([&] { order.push_back(1); }).ok());
  EXPECT_EQ(order, std::vector<int>{1});
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
  mt::end_loop();
}

}  // namespace
