// The task runtime: an elastic pool of worker threads, created on first use, and one fresh
// thread per blocking job.
#include "framework/runtime.h"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

namespace shell::runtime {
namespace {

// Tasks may wait on blocking jobs, so a busy pool grows instead of queueing behind them.
constexpr size_t kMinWorkers = 4;
constexpr size_t kMaxWorkers = 64;

void report_task_failure(const char* what) {
  std::fprintf(stderr, "task failed: %s\n", what);
}

void run_guarded(const std::function<void()>& task) {
  try {
    task();
  } catch (const std::exception& e) {
    report_task_failure(e.what());
  } catch (...) {
    report_task_failure("unknown exception");
  }
}

struct Pool {
  std::mutex lock;
  std::condition_variable ready;
  std::deque<std::function<void()>> tasks;
  size_t workers = 0;
  size_t idle = 0;

  void work() {
    std::unique_lock<std::mutex> hold(lock);
    for (;;) {
      ++idle;
      ready.wait(hold, [&] { return !tasks.empty(); });
      --idle;
      auto task = std::move(tasks.front());
      tasks.pop_front();
      hold.unlock();
      run_guarded(task);
      task = nullptr;
      hold.lock();
    }
  }

  // Called with the lock held.
  bool add_worker() {
    try {
      std::thread([this] { work(); }).detach();
      ++workers;
      return true;
    } catch (const std::system_error&) {
      return false;
    }
  }
};

Pool& pool() {
  // Created on first use and never destroyed: workers run until the process ends.
  static Pool* p = [] {
    auto* created = new Pool;
    std::lock_guard<std::mutex> hold(created->lock);
    size_t wanted = std::max<size_t>(kMinWorkers, std::thread::hardware_concurrency());
    while (created->workers < wanted && created->add_worker()) {
    }
    if (created->workers == 0) {
      std::fputs("task runtime: could not start any worker thread\n", stderr);
      std::abort();
    }
    return created;
  }();
  return *p;
}

}  // namespace

void spawn(std::function<void()> task) {
  Pool& p = pool();
  std::lock_guard<std::mutex> hold(p.lock);
  p.tasks.push_back(std::move(task));
  if (p.idle < p.tasks.size() && p.workers < kMaxWorkers) p.add_worker();
  p.ready.notify_one();
}

namespace detail {

void start_blocking(std::function<void()> body, std::function<void(std::string)> on_end) {
  auto job = [body = std::move(body), on_end]() {
    std::string failure;
    try {
      body();
    } catch (const std::exception& e) {
      failure = std::string("task failed: ") + e.what();
    } catch (...) {
      failure = "task failed: unknown exception";
    }
    on_end(std::move(failure));
  };
  try {
    std::thread(std::move(job)).detach();
  } catch (const std::system_error& e) {
    on_end(std::string("task failed: could not start a thread: ") + e.what());
  }
}

}  // namespace detail
}  // namespace shell::runtime
