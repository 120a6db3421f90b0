/*
 * Runs the probe program against two local servers and turns its standard output into one
 * PageProbe per window. The constructor starts both servers, run() launches the process and waits
 * for a PROBE line per label, and the destructor takes things down in the reverse order. Problems
 * are recorded as test failures instead of being thrown, so the returned map can hold fewer
 * entries than there were windows.
 */
#include "tests/e2e/acl/harness.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <thread>

namespace acl_e2e {

struct ProbeRun::PlainHttp {
  httplib::Server server;
  std::thread thread;
};

namespace {

const char* kPage =
    "<!doctype html><html><head><title>probe</title></head><body>probe</body></html>";

}  // namespace

ProbeRun::ProbeRun() : http_(std::make_unique<PlainHttp>()) {
  auto started = fixtures::FixtureServer::start();
  if (!started.ok()) {
    ADD_FAILURE() << started.error();
    return;
  }
  server = std::move(started).value();
  server->route("GET", "/*", [](const fixtures::Request&) { return fixtures::html_reply(kPage); });
  http_->server.Get(".*", [](const httplib::Request&, httplib::Response& response) {
    response.set_content(kPage, "text/html");
  });
  if (!http_->server.bind_to_port("127.0.0.1", 80)) {
    ADD_FAILURE() << "cannot bind 127.0.0.1:80";
    return;
  }
  http_->thread = std::thread([this] { http_->server.listen_after_bind(); });
}

ProbeRun::~ProbeRun() {
  app.reset();
  http_->server.stop();
  // The thread was never started if setup stopped early; otherwise it leaves its listening loop
  // only after stop().
  if (http_->thread.joinable()) http_->thread.join();
}

std::map<std::string, PageProbe> ProbeRun::run(
    const std::vector<std::pair<std::string, std::string>>& windows, const nlohmann::json& calls) {
  std::map<std::string, PageProbe> out;
  if (!server) return out;
  fixtures::AppOptions options;
  options.exe = ACL_E2E_APP;
  options.env = {{"ACL_E2E_CALLS", calls.dump()}};
  for (const auto& [label, url] : windows) options.args.push_back(label + "=" + url);
  auto started = fixtures::AppProcess::start(options);
  if (!started.ok()) {
    ADD_FAILURE() << started.error();
    return out;
  }
  app = std::move(started).value();
  for (const auto& [label, url] : windows) {
    // The trailing space keeps a label from matching a longer one: "PROBE a " does not fit "PROBE
    // ab {...}".
    const std::string prefix = "PROBE " + label + " ";
    auto line = app->wait_for_stdout_line(prefix, 30s);
    if (!line.ok()) {
      ADD_FAILURE() << label << ": " << line.error() << "\n" << app->stderr_text();
      continue;
    }
    nlohmann::json seen =
        nlohmann::json::parse(line->substr(line->find(prefix) + prefix.size()), nullptr, false);
    // Unparsable text gives a discarded value, not an exception. A top-level error means the probe
    // script failed; a refused call has its error inside calls and passes.
    if (!seen.is_object() || seen.contains("error")) {
      ADD_FAILURE() << label << ": " << *line;
      continue;
    }
    PageProbe probe;
    probe.href = seen.value("href", "");
    probe.page = seen["page"].is_string() ? seen["page"].get<std::string>() : "";
    // A name called twice keeps its last outcome.
    for (const auto& call : seen["calls"]) probe.calls[call["name"]] = call;
    out[label] = std::move(probe);
  }
  return out;
}

}  // namespace acl_e2e
