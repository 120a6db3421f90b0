// The blocking HTTPS client over libcurl. One background thread per client performs the
// transfers; the caller waits for the outcome. The limits are kept here rather than by
// curl's own time-out, since the wait for the head and the body read have separate ones.
#include <curl/curl.h>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <thread>

#include "desktop-shell/shared-signin/src/net/net.h"

namespace shared_signin {
namespace {

using Clock = std::chrono::steady_clock;

// Other curl calls need the global set-up finished; call_once makes concurrent builds wait for the
// first one.
void global_init() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct EasyCleanup {
  void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct SlistCleanup {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// What one transfer has seen so far; filled by curl's callbacks.
struct Transfer {
  BodyMode mode = BodyMode::read;
  // Describes the head block being read. One transfer can bring several blocks (100 Continue,
  // redirects), and only the final one is copied to status.
  long block_status = 0;
  bool block_has_location = false;
  // Set when the final head ends. It picks the deadline in post and decides there whether a
  // response arrived at all.
  bool head_done = false;
  long status = 0;
  Clock::time_point head_time;
  std::string body;
};

bool is_redirect(long status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Curl passes one complete header line per call, so whole lines can be compared. With a 302 that
// has a Location and then a 200, the first blank line leaves head_done false and the second sets
// status to 200.
size_t on_header(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  size_t length = size * count;
  std::string_view line(data, length);
  if (t->head_done) return length;  // trailers
  if (line.starts_with("HTTP/")) {
    size_t space = line.find(' ');
    // Reads the three characters after the first space: "HTTP/1.1 204 No Content" gives 204, and a
    // line without a space gives 0.
    t->block_status = space == std::string_view::npos
                          ? 0
                          : std::atol(std::string(line.substr(space + 1, 3)).c_str());
    // Each status line starts a new block, so a Location seen in an earlier redirect must not
    // count for this one.
    t->block_has_location = false;
    return length;
  }
  if (line.size() >= 9 && curl_strnequal(line.data(), "location:", 9)) {
    t->block_has_location = true;
    return length;
  }
  if (line == "\r\n" || line == "\n") {
    // The end of a head. Interim answers and redirects that curl follows are not final.
    bool interim = t->block_status >= 100 && t->block_status < 200;
    // Curl cannot follow a redirect without a Location, so such an answer is final and its 3xx
    // status reaches the caller.
    bool followed = is_redirect(t->block_status) && t->block_has_location;
    if (interim || followed) return length;
    t->head_done = true;
    t->status = t->block_status;
    t->head_time = Clock::now();
    bool wanted = t->mode == BodyMode::read && t->status >= 200 && t->status <= 299;
    return wanted ? length : 0;  // 0 ends the transfer without reading the body
  }
  return length;
}

size_t on_body(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  t->body.append(data, size * count);
  return size * count;
}

}  // namespace

// The background thread and the curl multi handle it drives; jobs run one at a time.
struct HttpClient::Worker {
  CURLM* multi = nullptr;
  // Guards job, job_done and stopping; wake signals changes to them in both directions.
  std::mutex mutex;
  std::condition_variable wake;
  std::function<void()> job;
  bool job_done = false;
  bool stopping = false;
  std::thread thread;
  std::mutex call_mutex;  // one request at a time per client

  // The flag is set under the mutex so that loop cannot miss it between testing and sleeping. The
  // join must precede curl_multi_cleanup, because a running job still uses multi.
  ~Worker() {
    {
      std::lock_guard<std::mutex> guard(mutex);
      stopping = true;
    }
    wake.notify_all();
    if (thread.joinable()) thread.join();
    if (multi) curl_multi_cleanup(multi);
  }

  void loop() {
    std::unique_lock<std::mutex> guard(mutex);
    for (;;) {
      wake.wait(guard, [this] { return stopping || job; });
      // Woken without a job means stopping. A job already posted is still run first, so its caller
      // is not left waiting.
      if (!job) return;
      std::function<void()> next = std::move(job);
      // A moved-from std::function may still test as non-empty, and loop would then run it again.
      job = nullptr;
      // The job may take seconds of network time, so it runs without the mutex.
      guard.unlock();
      next();
      guard.lock();
      job_done = true;
      wake.notify_all();
    }
  }

  // Runs f on the background thread and waits for it.
  template <class F>
  auto run(F f) -> decltype(f()) {
    // Held for the whole call, as there is a single job slot and a single job_done flag; a second
    // caller would overwrite them.
    std::lock_guard<std::mutex> one_at_a_time(call_mutex);
    std::optional<decltype(f())> out;
    std::unique_lock<std::mutex> guard(mutex);
    // Captures locals of this frame by reference, which holds only because run does not return
    // before job_done is set.
    job = [&] { out = f(); };
    // Cleared before the wait, or the true left by the previous call would end it at once and out
    // would be empty.
    job_done = false;
    wake.notify_all();
    wake.wait(guard, [this] { return job_done; });
    return std::move(*out);
  }
};

HttpClient::HttpClient(ClientSettings settings, std::unique_ptr<Worker> worker)
    : settings_(std::move(settings)), worker_(std::move(worker)) {}

HttpClient::~HttpClient() = default;

support::Result<std::unique_ptr<HttpClient>> HttpClient::build(const ClientSettings& settings) {
  global_init();
  auto worker = std::make_unique<Worker>();
  worker->multi = curl_multi_init();
  if (!worker->multi) return support::fail("curl multi handle could not be made");
  try {
    Worker* raw = worker.get();
    worker->thread = std::thread([raw] { raw->loop(); });
  } catch (const std::system_error&) {
    return support::fail("client thread could not be started");
  }
  // The constructor is private, so std::make_unique cannot call it.
  return std::unique_ptr<HttpClient>(new HttpClient(settings, std::move(worker)));
}

// Forms the request on the calling thread, then hands the transfer to the worker and blocks. Once
// a final head has arrived the result is a response, whatever its status; a cut-off body shows
// only in body_complete.
support::Result<HttpResponse> HttpClient::post(const std::string& url, const std::string& body,
                                               const std::optional<std::string>& bearer,
                                               BodyMode mode) {
  std::unique_ptr<CURL, EasyCleanup> easy(curl_easy_init());
  if (!easy) return support::fail("curl handle could not be made");

  curl_slist* raw_headers = nullptr;
  raw_headers = curl_slist_append(raw_headers, "Content-Type: application/json");
  raw_headers = curl_slist_append(raw_headers, "Accept: */*");
  // An empty value removes the Expect: 100-continue header that curl may add to larger posts, and
  // with it the wait for an interim answer.
  raw_headers = curl_slist_append(raw_headers, "Expect:");
  if (bearer)
    raw_headers = curl_slist_append(raw_headers, ("Authorization: Bearer " + *bearer).c_str());
  std::unique_ptr<curl_slist, SlistCleanup> headers(raw_headers);
  if (!headers) return support::fail("request headers could not be made");

  Transfer transfer;
  transfer.mode = mode;
  CURL* e = easy.get();
  // The size must be set before COPYPOSTFIELDS, which copies the body at once and uses that size
  // for the length.
  bool ok = curl_easy_setopt(e, CURLOPT_URL, url.c_str()) == CURLE_OK &&
            curl_easy_setopt(e, CURLOPT_POST, 1L) == CURLE_OK &&
            curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE,
                             static_cast<curl_off_t>(body.size())) == CURLE_OK &&
            curl_easy_setopt(e, CURLOPT_COPYPOSTFIELDS, body.c_str()) == CURLE_OK &&
            curl_easy_setopt(e, CURLOPT_HTTPHEADER, headers.get()) == CURLE_OK &&
            curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L) == CURLE_OK &&
            curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L) == CURLE_OK &&
            curl_easy_setopt(e, CURLOPT_MAXREDIRS, 10L) == CURLE_OK &&
            curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK &&
            // A 307 or 308 re-sends the body, which may hold a ticket or a refresh token:
            // never over plain HTTP.
            curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "https") == CURLE_OK &&
            curl_easy_setopt(e, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L) == CURLE_OK &&
            curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, on_header) == CURLE_OK &&
            curl_easy_setopt(e, CURLOPT_HEADERDATA, &transfer) == CURLE_OK &&
            curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, on_body) == CURLE_OK &&
            curl_easy_setopt(e, CURLOPT_WRITEDATA, &transfer) == CURLE_OK;
  if (ok && settings_.user_agent)
    ok = curl_easy_setopt(e, CURLOPT_USERAGENT, settings_.user_agent->c_str()) == CURLE_OK;
  if (ok && settings_.connect_timeout)
    ok = curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS,
                          static_cast<long>(settings_.connect_timeout->count())) == CURLE_OK;
  // curl does not read the certificate variables itself.
  if (const char* file = std::getenv("SSL_CERT_FILE"); ok && file && *file)
    ok = curl_easy_setopt(e, CURLOPT_CAINFO, file) == CURLE_OK;
  if (const char* dir = std::getenv("SSL_CERT_DIR"); ok && dir && *dir)
    ok = curl_easy_setopt(e, CURLOPT_CAPATH, dir) == CURLE_OK;
  if (!ok) return support::fail("request could not be formed");

  const auto limit = settings_.request_timeout;
  CURLM* multi = worker_->multi;
  // Runs on the worker thread. The caller is blocked meanwhile, so the callbacks can fill transfer
  // without a lock of their own.
  bool finished = worker_->run([&]() -> bool {
    if (curl_multi_add_handle(multi, e) != CURLM_OK) return false;
    const auto start = Clock::now();
    bool done = false;
    CURLcode code = CURLE_OK;
    for (;;) {
      int running = 0;
      if (curl_multi_perform(multi, &running) != CURLM_OK) break;
      int left = 0;
      while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
        if (msg->msg == CURLMSG_DONE && msg->easy_handle == e) {
          done = true;
          code = msg->data.result;
        }
      }
      if (done) break;
      // The limit starts afresh at the final head: with 8 s, a head at 7 s lets the body run until
      // 15 s. Followed redirects do not set head_done, so they all share the first limit.
      auto deadline = transfer.head_done ? transfer.head_time + limit : start + limit;
      auto now = Clock::now();
      if (now >= deadline) break;
      // The cast cuts fractions, so 0.4 ms left would become 0 and the loop would spin; adding 1
      // rounds up. The cap of 1000 also keeps the value within int.
      auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count() + 1;
      curl_multi_poll(multi, nullptr, 0, static_cast<int>(std::min<long long>(wait, 1000)),
                      nullptr);
    }
    // Also reached on a time-out, where it drops the unfinished transfer. It must happen before
    // easy is cleaned up on return.
    curl_multi_remove_handle(multi, e);
    return done && code == CURLE_OK;
  });

  // Tests the head rather than finished, because on_header makes curl report an error on purpose
  // for a skipped body or a non-2xx status.
  if (!transfer.head_done) return support::fail("no response head");
  HttpResponse response;
  response.status = transfer.status;
  if (mode == BodyMode::read && transfer.status >= 200 && transfer.status <= 299) {
    // False when the time ran out or the connection broke during the body; the part received so
    // far is still handed over.
    response.body_complete = finished;
    response.body = std::move(transfer.body);
  }
  return response;
}

std::unique_ptr<HttpClient> signin_client() {
  ClientSettings settings;
  settings.user_agent = "ZeltoDesktop-Signin/0.1.0";
  settings.connect_timeout = std::chrono::seconds(4);
  settings.request_timeout = std::chrono::seconds(8);
  if (auto client = HttpClient::build(settings)) return std::move(*client);
  // The plain client: no User-Agent or connect limit of its own, 30 s limits.
  if (auto fallback = HttpClient::build(ClientSettings{})) return std::move(*fallback);
  // Callers get a non-null pointer without checking, so there is no value to return when both
  // builds fail.
  std::abort();
}

}  // namespace shared_signin
