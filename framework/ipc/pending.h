// A page request waiting for its answer: owns one reference to the WebKit object and gives it
// back on the main thread. A request dropped unanswered is parked with its window instead of
// being released, so the page's promise stays pending and nothing is retried.
#pragma once

#include <functional>
#include <memory>

#include "framework/internal.h"
#include "framework/main_thread.h"

namespace shell::detail {

struct PendingRequest {
  void* object = nullptr;
  void (*release)(void*) = nullptr;
  std::weak_ptr<WindowRecord> window;
  void* extra = nullptr;  // a second reference the answer needs, released with the first
  void (*release_extra)(void*) = nullptr;
  bool finished = false;  // main thread only

  PendingRequest(void* obj, void (*rel)(void*), std::weak_ptr<WindowRecord> win)
      : object(obj), release(rel), window(std::move(win)) {}
  PendingRequest(const PendingRequest&) = delete;
  PendingRequest& operator=(const PendingRequest&) = delete;

  ~PendingRequest() {
    void* obj = object;
    auto rel = release;
    void* more = extra;
    auto rel_more = release_extra;
    auto win = window;
    bool done = finished;
    auto give_back = [obj, rel, more, rel_more, win, done] {
      auto release_both = [obj, rel, more, rel_more](void*) {
        rel(obj);
        if (more) rel_more(more);
      };
      if (!done) {
        if (auto record = win.lock(); record && record->alive.load()) {
          record->parked.push_back(std::shared_ptr<void>(obj, release_both));
          return;
        }
      }
      release_both(obj);
    };
    if (main_thread::is_main_thread()) {
      give_back();
    } else {
      (void)main_thread::post(give_back);  // loop gone: the process is ending anyway
    }
  }
};

// Runs FN on the main thread: now when already there, else posted.
inline void on_main_thread(std::function<void()> fn) {
  if (main_thread::is_main_thread()) {
    fn();
  } else {
    (void)main_thread::post(std::move(fn));
  }
}

}  // namespace shell::detail
