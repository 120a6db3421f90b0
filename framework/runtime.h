// The process-wide task runtime, created on first use: a pool of worker threads for
// detached tasks, and a blocking pool (one thread per job) whose jobs can be joined.
#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "support/result.h"

namespace shell::runtime {

// Starts TASK on a worker thread; nobody waits for it. A task that throws is reported on
// standard error and ends alone.
void spawn(std::function<void()> task);

// A blocking job in progress. join() waits for it: its value, or "task failed: ..." when the
// job threw or its thread could not start.
template <class T>
class BlockingJob {
 public:
  struct Shared;
  explicit BlockingJob(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}
  support::Result<T> join();

 private:
  std::shared_ptr<Shared> shared_;
};

namespace detail {
// Runs BODY on a fresh thread of the blocking pool; ON_END gets the failure text ("" when
// BODY ran to its end) once the job is over, also when its thread could not start.
void start_blocking(std::function<void()> body, std::function<void(std::string)> on_end);
}  // namespace detail

template <class T>
struct BlockingJob<T>::Shared {
  std::mutex lock;
  std::condition_variable changed;
  bool ended = false;
  std::optional<T> value;
  std::string failure;
};

template <class T>
support::Result<T> BlockingJob<T>::join() {
  std::unique_lock<std::mutex> hold(shared_->lock);
  shared_->changed.wait(hold, [&] { return shared_->ended; });
  if (!shared_->failure.empty() || !shared_->value) {
    return support::fail(shared_->failure.empty() ? std::string("task failed") : shared_->failure);
  }
  return std::move(*shared_->value);
}

// Starts JOB on the blocking pool.
template <class T>
BlockingJob<T> spawn_blocking(std::function<T()> job) {
  auto shared = std::make_shared<typename BlockingJob<T>::Shared>();
  detail::start_blocking(
      [shared, job = std::move(job)] {
        T value = job();
        std::lock_guard<std::mutex> hold(shared->lock);
        shared->value.emplace(std::move(value));
      },
      [shared](std::string failure) {
        std::lock_guard<std::mutex> hold(shared->lock);
        shared->failure = std::move(failure);
        shared->ended = true;
        shared->changed.notify_all();
      });
  return BlockingJob<T>(shared);
}

}  // namespace shell::runtime
