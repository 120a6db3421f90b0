// The process's invoke key and the small script that alone holds it.
#include <sys/random.h>

#include <cstdio>
#include <cstdlib>

#include "framework/internal.h"

namespace shell::detail {
namespace {

// 128 random bits, as 32 hex digits; made once per process.
const std::string& process_key() {
  static const std::string key = [] {
    unsigned char bits[16];
    size_t have = 0;
    while (have < sizeof bits) {
      ssize_t got = getrandom(bits + have, sizeof bits - have, 0);
      if (got <= 0) {
        std::fputs("command channel: no random source for the invoke key\n", stderr);
        std::abort();
      }
      have += static_cast<size_t>(got);
    }
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned char b : bits) {
      hex.push_back(digits[b >> 4]);
      hex.push_back(digits[b & 15]);
    }
    return hex;
  }();
  return key;
}

// Runs at document start before every other script. The key stays in this closure; the page
// API takes the two senders from `__SHELL_IPC__` and removes that property again. Built-ins
// are held from here on so that page scripts cannot reach the request they build.
constexpr const char* kScriptHead = R"js((function () {
  var key = ")js";
constexpr const char* kScriptTail = R"js(";
  var apply = Reflect.apply, fetchRef = window.fetch, encode = encodeURIComponent;
  var handler = null, postRef = null;
  try {
    handler = window.webkit.messageHandlers.shellIpc;
    postRef = handler.postMessage;
  } catch (e) {}
  // The request's objects have no prototype: fetch reads members they lack (signal, mode,
  // the iterator of headers, ...) and would otherwise run getters that a page planted on
  // Object.prototype, with the headers in reach.
  function send(cmd, body, type) {
    var headers = {__proto__: null, "Content-Type": type, "Shell-Invoke-Key": key};
    return apply(fetchRef, window, ["shell-ipc://localhost/" + encode(cmd),
                                    {__proto__: null, method: "POST", body: body, headers: headers}]);
  }
  function post(cmd, json, bytes) {
    if (!postRef) return Promise.reject(new Error("command channel unavailable"));
    return apply(postRef, handler, [{cmd: cmd, key: key, json: json, bytes: bytes}]);
  }
  Object.defineProperty(window, "__SHELL_IPC__", {
    value: Object.freeze({send: send, post: post}), configurable: true, enumerable: false
  });
})();
)js";

}  // namespace

bool invoke_key_matches(std::string_view key) {
  const std::string& own = process_key();
  if (key.size() != own.size()) return false;
  unsigned char diff = 0;
  for (size_t i = 0; i < own.size(); ++i) diff |= static_cast<unsigned char>(key[i] ^ own[i]);
  return diff == 0;
}

const std::string& invoke_key_script() {
  static const std::string script = std::string(kScriptHead) + process_key() + kScriptTail;
  return script;
}

void report_key_mismatch() {
  std::fputs("command channel: invoke key did not match; request dropped\n", stderr);
}

}  // namespace shell::detail
