#include "tests/e2e/main_window/harness.h"

#ifndef CPPHTTPLIB_OPENSSL_SUPPORT
#define CPPHTTPLIB_OPENSSL_SUPPORT
#endif
#include <fcntl.h>
#include <httplib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "build_settings.h"

// Last: Xlib's macros (Success, None, Status) would break the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

extern char** environ;

namespace e2e {

std::string sandbox_env(const char* var) {
  const char* value = std::getenv(var);
  if (!value || !*value) {
    std::fprintf(stderr, "%s is not set: run this test inside tests/sandbox/enter\n", var);
    std::abort();
  }
  return value;
}

std::string panel_origin() {
  return std::string("https://") + settings::kAppHost;
}

bool eventually(const std::function<bool()>& check, std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (true) {
    if (check()) return true;
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(20ms);
  }
}

// ---------------------------------------------------------------------------------------

struct PlatformServer::Impl {
  httplib::SSLServer server;
  std::thread thread;
  std::mutex lock;
  std::condition_variable changed;
  std::map<std::string, std::string> pages;
  std::map<std::string, std::vector<nlohmann::json>> reports;
  std::vector<SeenRequest> seen;

  Impl() : server(sandbox_env("ZELTO_TEST_CERT").c_str(), sandbox_env("ZELTO_TEST_KEY").c_str()) {}
};

PlatformServer::PlatformServer() : impl_(std::make_unique<Impl>()) {
  Impl* impl = impl_.get();
  impl->server.Post("/__report", [impl](const httplib::Request& req, httplib::Response& res) {
    auto body = nlohmann::json::parse(req.body, nullptr, false);
    if (body.is_object() && body.contains("key") && body["key"].is_string()) {
      std::lock_guard<std::mutex> hold(impl->lock);
      nlohmann::json value = body.contains("value") ? body["value"] : nlohmann::json();
      impl->reports[body["key"].get<std::string>()].push_back(std::move(value));
      impl->changed.notify_all();
    }
    res.set_content("{}", "application/json");
  });
  impl->server.Get(".*", [impl](const httplib::Request& req, httplib::Response& res) {
    std::lock_guard<std::mutex> hold(impl->lock);
    std::string query;
    for (const auto& [k, v] : req.params) query += (query.empty() ? "" : "&") + k + "=" + v;
    impl->seen.push_back({req.get_header_value("Host"), req.path, query});
    auto page = impl->pages.find(req.path);
    if (page == impl->pages.end()) {
      res.status = 404;
      res.set_content("not here", "text/plain");
      return;
    }
    res.set_header("Cache-Control", "no-store");
    res.set_content(page->second, "text/html; charset=utf-8");
  });
  if (!impl->server.bind_to_port("127.0.0.1", 443)) {
    std::fprintf(stderr, "cannot listen on 127.0.0.1:443\n");
    std::abort();
  }
  impl->thread = std::thread([impl] { impl->server.listen_after_bind(); });
}

PlatformServer::~PlatformServer() {
  impl_->server.stop();
  impl_->thread.join();
}

void PlatformServer::page(const std::string& path, std::string html) {
  std::lock_guard<std::mutex> hold(impl_->lock);
  impl_->pages[path] = std::move(html);
}

std::optional<nlohmann::json> PlatformServer::wait_report(
    const std::string& key, std::chrono::milliseconds timeout,
    std::function<bool(const nlohmann::json&)> accept) {
  std::unique_lock<std::mutex> hold(impl_->lock);
  std::optional<nlohmann::json> found;
  impl_->changed.wait_for(hold, timeout, [&] {
    for (const auto& value : impl_->reports[key]) {
      if (!accept || accept(value)) {
        found = value;
        return true;
      }
    }
    return false;
  });
  return found;
}

std::vector<nlohmann::json> PlatformServer::reports(const std::string& key) {
  std::lock_guard<std::mutex> hold(impl_->lock);
  return impl_->reports[key];
}

std::vector<SeenRequest> PlatformServer::requests(const std::string& path) {
  std::lock_guard<std::mutex> hold(impl_->lock);
  std::vector<SeenRequest> out;
  for (const auto& r : impl_->seen) {
    if (r.path == path) out.push_back(r);
  }
  return out;
}

std::string page_prelude() {
  return "<script>window.report = function (key, value) {"
         " return fetch('/__report', {method: 'POST', body: JSON.stringify({key: key, value: "
         "value === undefined ? null : value})}); };</script>";
}

// ---------------------------------------------------------------------------------------

AppProcess::AppProcess(std::vector<std::string> args, std::map<std::string, std::string> extra,
                       std::vector<std::string> unset) {
  std::map<std::string, std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string entry = *e;
    auto eq = entry.find('=');
    if (eq != std::string::npos) env[entry.substr(0, eq)] = entry.substr(eq + 1);
  }
  for (const auto& name : unset) env.erase(name);
  for (const auto& [name, value] : extra) env[name] = value;
  std::vector<std::string> env_text;
  for (const auto& [name, value] : env) env_text.push_back(name + "=" + value);

  static int serial = 0;
  stderr_path_ = sandbox_env("TMPDIR") + "/app-stderr-" + std::to_string(++serial) + ".log";

  args.insert(args.begin(), ZELTO_AMBREL_BINARY);
  std::vector<char*> argv, envp;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (auto& e : env_text) envp.push_back(e.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 2, stderr_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  const int rc =
      posix_spawn(&pid_, ZELTO_AMBREL_BINARY, &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    std::fprintf(stderr, "cannot start %s: %s\n", ZELTO_AMBREL_BINARY, std::strerror(rc));
    std::abort();
  }
}

AppProcess::~AppProcess() {
  if (status_) return;
  kill(pid_, SIGTERM);
  if (!wait_exit(5s)) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
}

std::optional<int> AppProcess::wait_exit(std::chrono::milliseconds timeout) {
  if (status_) return status_;
  eventually(
      [&] {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) != pid_) return false;
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return true;
      },
      timeout);
  return status_;
}

std::string AppProcess::stderr_text() const {
  std::ifstream in(stderr_path_);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// ---------------------------------------------------------------------------------------

namespace {

struct Display {
  ::Display* x = XOpenDisplay(nullptr);
  Display() {
    // A window of an app that just ended may vanish between two requests.
    XSetErrorHandler([](::Display*, XErrorEvent*) { return 0; });
    if (!x) {
      std::fprintf(stderr, "cannot open the X display\n");
      std::abort();
    }
  }
  ~Display() { XCloseDisplay(x); }
  Atom atom(const char* name) const { return XInternAtom(x, name, False); }
};

std::vector<unsigned long> cardinal_property(const Display& d, Window w, const char* name,
                                             Atom type) {
  Atom actual;
  int format;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::vector<unsigned long> out;
  if (XGetWindowProperty(d.x, w, d.atom(name), 0, 4096, False, type, &actual, &format, &count,
                         &after, &data) == Success &&
      data && format == 32) {
    auto* values = reinterpret_cast<unsigned long*>(data);
    out.assign(values, values + count);
  }
  if (data) XFree(data);
  return out;
}

std::string utf8_property(const Display& d, Window w, const char* name) {
  Atom actual;
  int format;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::string out;
  if (XGetWindowProperty(d.x, w, d.atom(name), 0, 4096, False, d.atom("UTF8_STRING"), &actual,
                         &format, &count, &after, &data) == Success &&
      data) {
    out.assign(reinterpret_cast<char*>(data), count);
  }
  if (data) XFree(data);
  return out;
}

X11Window describe(const Display& d, Window w) {
  X11Window out;
  out.id = w;
  out.title = utf8_property(d, w, "_NET_WM_NAME");
  const auto state = cardinal_property(d, w, "_NET_WM_STATE", XA_ATOM);
  auto has = [&](const char* name) {
    const Atom a = d.atom(name);
    for (auto s : state) {
      if (s == a) return true;
    }
    return false;
  };
  out.maximized = has("_NET_WM_STATE_MAXIMIZED_VERT") && has("_NET_WM_STATE_MAXIMIZED_HORZ");
  XWindowAttributes attrs;
  if (XGetWindowAttributes(d.x, w, &attrs)) {
    out.width = attrs.width;
    out.height = attrs.height;
  }
  XSizeHints hints{};
  long supplied = 0;
  if (XGetWMNormalHints(d.x, w, &hints, &supplied) && (hints.flags & PMinSize)) {
    out.min_width = hints.min_width;
    out.min_height = hints.min_height;
  }
  return out;
}

void send_state(const Display& d, Window w, long action, const char* first, const char* second) {
  XEvent ev{};
  ev.xclient.type = ClientMessage;
  ev.xclient.window = w;
  ev.xclient.message_type = d.atom("_NET_WM_STATE");
  ev.xclient.format = 32;
  ev.xclient.data.l[0] = action;
  ev.xclient.data.l[1] = static_cast<long>(d.atom(first));
  ev.xclient.data.l[2] = static_cast<long>(d.atom(second));
  ev.xclient.data.l[3] = 1;
  XSendEvent(d.x, DefaultRootWindow(d.x), False, SubstructureRedirectMask | SubstructureNotifyMask,
             &ev);
  XFlush(d.x);
}

}  // namespace

std::vector<X11Window> client_windows(pid_t pid, std::chrono::milliseconds timeout) {
  std::vector<X11Window> found;
  eventually(
      [&] {
        Display d;
        found.clear();
        for (auto w : cardinal_property(d, DefaultRootWindow(d.x), "_NET_CLIENT_LIST", XA_WINDOW)) {
          auto owner = cardinal_property(d, w, "_NET_WM_PID", XA_CARDINAL);
          if (!owner.empty() && static_cast<pid_t>(owner[0]) == pid) {
            found.push_back(describe(d, w));
          }
        }
        return !found.empty();
      },
      timeout);
  return found;
}

std::optional<X11Window> query_window(unsigned long id) {
  Display d;
  for (auto w : cardinal_property(d, DefaultRootWindow(d.x), "_NET_CLIENT_LIST", XA_WINDOW)) {
    if (w == id) return describe(d, w);
  }
  return std::nullopt;
}

void request_unmaximize(unsigned long id) {
  Display d;
  send_state(d, id, 0 /* remove */, "_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ");
}

void request_resize(unsigned long id, int width, int height) {
  Display d;
  XResizeWindow(d.x, id, width, height);
  XFlush(d.x);
}

}  // namespace e2e
