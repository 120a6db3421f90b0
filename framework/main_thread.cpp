// The main loop's work queue: one idle source drains it, in posting order.
#include "framework/main_thread.h"

#include <glib.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace shell::main_thread {
namespace {

struct Queue {
  std::mutex lock;
  std::deque<std::function<void()>> work;
  bool bound = false;
  bool ended = false;
  bool scheduled = false;
  std::thread::id owner;
};

Queue& queue() {
  static Queue* q = new Queue;  // never destroyed: workers may post while the process exits
  return *q;
}

gboolean drain(gpointer) {
  Queue& q = queue();
  std::deque<std::function<void()>> batch;
  {
    std::lock_guard<std::mutex> hold(q.lock);
    batch.swap(q.work);
    q.scheduled = false;
  }
  for (auto& fn : batch) {
    if (loop_ended()) break;
    fn();
  }
  return G_SOURCE_REMOVE;
}

// Marks a waiting call as finished, run or not, when the posted work goes away.
struct Waiter {
  std::mutex lock;
  std::condition_variable changed;
  bool finished = false;
  bool ran = false;
};

struct WaiterSignal {
  std::shared_ptr<Waiter> waiter;
  // Wakes the waiter at once, not when the whole batch it ran in is over.
  void finish(bool ran) {
    std::lock_guard<std::mutex> hold(waiter->lock);
    if (waiter->finished) return;
    waiter->finished = true;
    waiter->ran = ran;
    waiter->changed.notify_all();
  }
  ~WaiterSignal() { finish(false); }
};

}  // namespace

bool is_main_thread() {
  Queue& q = queue();
  std::lock_guard<std::mutex> hold(q.lock);
  return q.bound && q.owner == std::this_thread::get_id();
}

bool loop_ended() {
  Queue& q = queue();
  std::lock_guard<std::mutex> hold(q.lock);
  return !q.bound || q.ended;
}

support::Status<> post(std::function<void()> fn) {
  Queue& q = queue();
  std::unique_lock<std::mutex> hold(q.lock);
  if (!q.bound || q.ended) return support::fail(kLoopGone);
  q.work.push_back(std::move(fn));
  if (!q.scheduled) {
    q.scheduled = true;
    g_idle_add_full(G_PRIORITY_DEFAULT, drain, nullptr, nullptr);
  }
  return support::ok_status();
}

support::Status<> call(std::function<void()> fn) {
  if (is_main_thread()) {
    if (loop_ended()) return support::fail(kLoopGone);
    fn();
    return support::ok_status();
  }
  auto waiter = std::make_shared<Waiter>();
  {
    auto signal = std::make_shared<WaiterSignal>();
    signal->waiter = waiter;
    auto posted = post([signal, &fn] {
      fn();
      signal->finish(true);
    });
    if (!posted.ok()) return posted;
  }
  std::unique_lock<std::mutex> hold(waiter->lock);
  waiter->changed.wait(hold, [&] { return waiter->finished; });
  if (!waiter->ran) return support::fail(kLoopGone);
  return support::ok_status();
}

void bind_current_thread() {
  Queue& q = queue();
  std::lock_guard<std::mutex> hold(q.lock);
  q.bound = true;
  q.ended = false;
  q.owner = std::this_thread::get_id();
}

void end_loop() {
  Queue& q = queue();
  std::deque<std::function<void()>> dropped;
  {
    std::lock_guard<std::mutex> hold(q.lock);
    q.ended = true;
    dropped.swap(q.work);
  }
  dropped.clear();  // wakes every waiter with "not run"
}

}  // namespace shell::main_thread
