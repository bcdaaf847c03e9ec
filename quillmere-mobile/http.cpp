#include "quillmere-mobile/http.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>

namespace quillmere::mobile::http {

namespace detail {
// Generated at build time from the public root bundle (see CMakeLists.txt).
extern const std::string_view kRootCertificates[];
extern const std::size_t kRootCertificateCount;
}  // namespace detail

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kUserAgent = "quillmere-mobile/0.1";
constexpr const char* kTimedOutReading = "timed out reading response";
// Body bytes held for the reader at most (and one read more): beyond it the transfer waits.
constexpr std::size_t kBodyBufferBytes = std::size_t{1} << 20;

[[noreturn]] void fatal(const char* what) {
  std::fprintf(stderr, "quillmere: %s\n", what);
  std::abort();
}

void global_init() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) fatal("libcurl failed to start");
  });
}

// "Connection refused (os error 111)", the form the rest of the system uses for OS failures.
std::string os_error_text(long err) {
  std::string text = std::error_code(static_cast<int>(err), std::generic_category()).message();
  return text + " (os error " + std::to_string(err) + ")";
}

bool ascii_iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

bool is_tchar(unsigned char c) {
  if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return true;
  return std::strchr("!#$%&'*+-.^_`|~", c) != nullptr && c != 0;
}

std::string_view trim_ows(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

const std::string& root_bundle() {
  static const std::string bundle = [] {
    std::string b;
    for (std::size_t i = 0; i < detail::kRootCertificateCount; ++i) {
      b.append(detail::kRootCertificates[i]);
    }
    return b;
  }();
  return bundle;
}

// A parsed URL (libcurl's parser) that can be resolved against a redirect's location.
class Url {
 public:
  Url() : h_(curl_url()) {
    if (h_ == nullptr) fatal("out of memory");
  }
  ~Url() { curl_url_cleanup(h_); }
  Url(const Url&) = delete;
  Url& operator=(const Url&) = delete;

  // Absolute, or relative to the URL held so far. Nothing on success, else the parser's text.
  std::optional<std::string> set(const std::string& text) {
    // libcurl reads a C string: a NUL would cut the address short and send
    // the request somewhere other than where the caller asked.
    if (text.find('\0') != std::string::npos) return std::string(curl_url_strerror(CURLUE_MALFORMED_INPUT));
    CURLUcode rc = curl_url_set(h_, CURLUPART_URL, text.c_str(), CURLU_NON_SUPPORT_SCHEME);
    if (rc != CURLUE_OK) return std::string(curl_url_strerror(rc));
    return std::nullopt;
  }

  std::string part(CURLUPart which) const {
    char* out = nullptr;
    if (curl_url_get(h_, which, &out, 0) != CURLUE_OK || out == nullptr) return {};
    std::string s(out);
    curl_free(out);
    return s;
  }

  std::string full() const { return part(CURLUPART_URL); }

  // The URL as failures show it: without a password, should the node address carry one.
  std::string display() const {
    CURLU* copy = curl_url_dup(h_);
    if (copy == nullptr) fatal("out of memory");
    curl_url_set(copy, CURLUPART_PASSWORD, nullptr, 0);
    char* out = nullptr;
    std::string s;
    if (curl_url_get(copy, CURLUPART_URL, &out, 0) == CURLUE_OK && out != nullptr) {
      s = out;
      curl_free(out);
    }
    curl_url_cleanup(copy);
    return s;
  }

 private:
  CURLU* h_;
};

}  // namespace

std::string_view kind_text(ErrorKind kind) {
  switch (kind) {
    case ErrorKind::BadUrl:
      return "Bad URL";
    case ErrorKind::UnknownScheme:
      return "Unknown Scheme";
    case ErrorKind::DnsFailed:
      return "Dns Failed";
    case ErrorKind::ConnectionFailed:
      return "Connection Failed";
    case ErrorKind::TooManyRedirects:
      return "Too Many Redirects";
    case ErrorKind::BadStatus:
      return "Bad Status";
    case ErrorKind::BadHeader:
      return "Bad Header";
    case ErrorKind::Io:
      return "Network Error";
    case ErrorKind::Status:
      return "HTTP status error";
  }
  return "";
}

std::string Error::to_string() const {
  std::string s;
  if (kind == ErrorKind::Status) {
    s = url + ": status code " + std::to_string(status);
    if (!redirected_from.empty()) s += " (redirected from " + redirected_from + ")";
    return s;
  }
  if (!url.empty()) s = url + ": ";
  s += kind_text(kind);
  if (!detail.empty()) s += ": " + detail;
  if (!cause.empty()) s += ": " + cause;
  return s;
}

std::string_view builtin_root_certificates() {
  return root_bundle();
}

// ---------------------------------------------------------------------------------------------
// One request on its own easy handle, driven through a multi handle so that the body can be
// pulled as the JSON reader needs it.

struct Reply::Transfer {
  class Body final : public json::Source {
   public:
    explicit Body(Transfer& t) : t_(t) {}
    types::Result<std::string_view, json::ReadError> next() override { return t_.next_chunk(); }

   private:
    Transfer& t_;
  };

  CURL* easy = nullptr;
  CURLM* multi = nullptr;
  curl_slist* headers = nullptr;
  std::string request_body;
  char errbuf[CURL_ERROR_SIZE] = {};
  std::string url;  // as failures show it

  // The reply head, as the header callback sees it.
  bool awaiting_status_line = true;
  bool saw_status_line = false;
  bool head_done = false;
  long status = 0;
  std::optional<std::string> location;
  std::optional<Error> head_error;  // a malformed status line or header

  // The body: bytes received and not yet handed to the reader.
  std::string buffer;
  std::size_t handed = 0;  // bytes of buffer the reader holds a view of
  std::uint64_t received = 0;
  std::uint64_t max_body = MAX_BODY_BYTES;
  bool too_large = false;  // announced or grown past max_body: nothing more is taken
  bool paused = false;     // the reader has not caught up; libcurl holds the next read back
  bool finished = false;
  CURLcode result = CURLE_OK;
  std::optional<BodyFailure> body_failure;  // as the reader was last told

  // The time limit counts only time spent here, waiting on the network: what is left of it for
  // this request (a redirect's request gets what its predecessor left), and what was spent.
  Clock::duration wait_left{};
  Clock::duration waited{};

  Body body{*this};

  Transfer() = default;
  Transfer(const Transfer&) = delete;
  Transfer& operator=(const Transfer&) = delete;

  ~Transfer() {
    if (multi != nullptr && easy != nullptr) curl_multi_remove_handle(multi, easy);
    if (easy != nullptr) curl_easy_cleanup(easy);
    if (multi != nullptr) curl_multi_cleanup(multi);
    curl_slist_free_all(headers);
  }

  static std::size_t on_header(char* data, std::size_t size, std::size_t n, void* self) {
    auto* t = static_cast<Transfer*>(self);
    std::size_t len = size * n;
    return t->header_line(std::string_view(data, len)) ? len : 0;
  }

  static std::size_t on_body(char* data, std::size_t size, std::size_t n, void* self) {
    auto* t = static_cast<Transfer*>(self);
    const std::size_t len = size * n;
    if (t->too_large || len > t->max_body - t->received) {
      // Held back for good: nothing more is read, and the connection closes with the reply.
      // (Refusing the bytes instead would surface as a failure of the unpausing call.)
      t->too_large = true;
      return CURL_WRITEFUNC_PAUSE;
    }
    // One round of libcurl may read many times; the reader takes the bytes at its own pace.
    if (t->buffer.size() >= kBodyBufferBytes) {
      t->paused = true;
      return CURL_WRITEFUNC_PAUSE;  // offered again once unpaused
    }
    t->received += len;
    t->buffer.append(data, len);
    return len;
  }

  // False stops the transfer: the head is malformed.
  bool header_line(std::string_view line) {
    if (line.size() >= 2 && line.substr(line.size() - 2) == "\r\n") {
      line.remove_suffix(2);
    } else if (!line.empty() && line.back() == '\n') {
      line.remove_suffix(1);
    }
    if (awaiting_status_line) return status_line(line);
    if (line.empty()) {
      // An interim 1xx head is followed by the real one.
      if (status >= 100 && status < 200) {
        awaiting_status_line = true;
        location.reset();
      } else {
        head_done = true;
      }
      return true;
    }
    return header_field(line);
  }

  bool status_line(std::string_view line) {
    saw_status_line = true;
    awaiting_status_line = false;
    too_large = false;
    // "HTTP/1.1 200 OK": a version, three digits, then an optional reason.
    bool ok = line.size() >= 12 && line.substr(0, 5) == "HTTP/" && line[8] == ' ';
    if (ok) {
      for (std::size_t i = 9; i < 12; ++i) ok = ok && line[i] >= '0' && line[i] <= '9';
      ok = ok && (line.size() == 12 || line[12] == ' ');
    }
    if (!ok) {
      head_error = Error{ErrorKind::BadStatus, url, "malformed status line", "", 0, ""};
      return false;
    }
    status = (line[9] - '0') * 100 + (line[10] - '0') * 10 + (line[11] - '0');
    return true;
  }

  bool header_field(std::string_view line) {
    std::size_t colon = line.find(':');
    bool ok = colon != std::string_view::npos && colon > 0;
    for (std::size_t i = 0; ok && i < colon; ++i) ok = is_tchar(static_cast<unsigned char>(line[i]));
    for (std::size_t i = colon + 1; ok && i < line.size(); ++i) {
      auto c = static_cast<unsigned char>(line[i]);
      ok = c == '\t' || (c >= 0x20 && c != 0x7F);
    }
    if (!ok) {
      head_error = Error{ErrorKind::BadHeader, url, "invalid header line", "", 0, ""};
      return false;
    }
    const std::string_view name = line.substr(0, colon);
    if (ascii_iequals(name, "location") && !location) {
      location = std::string(trim_ows(line.substr(colon + 1)));
    } else if (ascii_iequals(name, "content-length") && announces_too_much(line.substr(colon + 1))) {
      // Refused before any of it is read. A value that is not a number is libcurl's to judge.
      too_large = true;
    }
    return true;
  }

  bool announces_too_much(std::string_view value) const {
    value = trim_ows(value);
    if (value.empty()) return false;
    std::uint64_t n = 0;
    for (char c : value) {
      if (c < '0' || c > '9') return false;
      if (n > max_body) return true;  // no overflow: stops long before
      n = n * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return n > max_body;
  }

  // One round of network work. Waits for the socket (at most a second, less when the time
  // limit is nearer) unless the round already gave what the caller waits for. The time limit is
  // kept here rather than by libcurl, whose own runs on while the caller is busy with what it
  // was handed; once it is spent, the transfer ends as libcurl's time-out would end it.
  template <typename Done>
  void pump(Done done) {
    const Clock::time_point start = Clock::now();
    int running = 0;
    if (curl_multi_perform(multi, &running) != CURLM_OK) fatal("libcurl multi handle failed");
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
      if (msg->msg == CURLMSG_DONE && msg->easy_handle == easy) {
        finished = true;
        result = msg->data.result;
      }
    }
    if (!finished && !done()) {
      const auto budget = wait_left - (Clock::now() - start);
      if (budget <= Clock::duration::zero()) {
        finished = true;
        result = CURLE_OPERATION_TIMEDOUT;
      } else {
        const auto ms =
            std::min<std::int64_t>(1000, std::chrono::ceil<std::chrono::milliseconds>(budget).count());
        if (curl_multi_poll(multi, nullptr, 0, static_cast<int>(ms), nullptr) != CURLM_OK) {
          fatal("libcurl multi handle failed");
        }
      }
    }
    const Clock::duration spent = Clock::now() - start;
    waited += spent;
    wait_left -= spent;
  }

  // The request line, headers and body have all gone out on the connection.
  bool request_sent() const {
    long head_bytes = 0;
    curl_off_t body_bytes = 0;
    curl_easy_getinfo(easy, CURLINFO_REQUEST_SIZE, &head_bytes);
    curl_easy_getinfo(easy, CURLINFO_SIZE_UPLOAD_T, &body_bytes);
    return head_bytes > 0 && static_cast<std::uint64_t>(body_bytes) >= request_body.size();
  }

  // Runs the request until the node has all of it (or more: the reply head may be in already),
  // or it failed; what is left is await_head's.
  void await_sent() {
    auto done = [this] { return head_done || request_sent(); };
    while (!finished && !done()) pump(done);
  }

  // Runs the request until the final reply head is in, or it failed.
  std::optional<Error> await_head() {
    while (!head_done && !finished) pump([this] { return head_done; });
    if (head_done) return std::nullopt;
    if (head_error) return head_error;
    return classify_failure();
  }

  std::string cause_text() const {
    long os_err = 0;
    curl_easy_getinfo(easy, CURLINFO_OS_ERRNO, &os_err);
    if (os_err != 0) return os_error_text(os_err);
    if (errbuf[0] != '\0') return errbuf;
    return curl_easy_strerror(result);
  }

  // A failure before the reply head was complete.
  Error classify_failure() const {
    Error e;
    e.url = url;
    switch (result) {
      case CURLE_URL_MALFORMAT:
        e.kind = ErrorKind::BadUrl;
        e.detail = "failed to parse URL";
        e.cause = errbuf;
        break;
      case CURLE_UNSUPPORTED_PROTOCOL:
        // The scheme was checked before; this is a reply without an HTTP/1 status line.
        e.kind = ErrorKind::BadStatus;
        e.cause = errbuf[0] ? errbuf : curl_easy_strerror(result);
        break;
      case CURLE_COULDNT_RESOLVE_HOST:
        e.kind = ErrorKind::DnsFailed;
        e.detail = "resolve dns name";
        e.cause = errbuf[0] ? errbuf : curl_easy_strerror(result);
        break;
      case CURLE_COULDNT_CONNECT:
        e.kind = ErrorKind::ConnectionFailed;
        e.detail = "Connect error";
        e.cause = cause_text();
        break;
      case CURLE_OPERATION_TIMEDOUT: {
        curl_off_t connected = 0;
        curl_easy_getinfo(easy, CURLINFO_CONNECT_TIME_T, &connected);
        if (connected == 0) {
          e.kind = ErrorKind::ConnectionFailed;
          e.detail = "Connect error";
          e.cause = "connection timed out";
        } else {
          e.kind = ErrorKind::Io;
          e.cause = kTimedOutReading;
        }
        break;
      }
      case CURLE_SSL_CONNECT_ERROR:
      case CURLE_PEER_FAILED_VERIFICATION:
      case CURLE_SSL_CERTPROBLEM:
      case CURLE_SSL_CIPHER:
      case CURLE_SSL_CACERT_BADFILE:
      case CURLE_SSL_ISSUER_ERROR:
      case CURLE_SSL_INVALIDCERTSTATUS:
      case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
      case CURLE_USE_SSL_FAILED:
        e.kind = ErrorKind::ConnectionFailed;
        e.detail = "TLS handshake failed";
        e.cause = errbuf[0] ? errbuf : curl_easy_strerror(result);
        break;
      case CURLE_WEIRD_SERVER_REPLY:
        e.kind = saw_status_line ? ErrorKind::BadHeader : ErrorKind::BadStatus;
        e.cause = errbuf[0] ? errbuf : curl_easy_strerror(result);
        break;
      // libcurl's answer to a line of the reply head longer than it holds: the line never
      // reached the header callback, so the line in progress is the status line until one
      // has arrived.
      case CURLE_OUT_OF_MEMORY:
#if CURL_AT_LEAST_VERSION(8, 6, 0)
      case CURLE_TOO_LARGE:
#endif
        if (saw_status_line) {
          e.kind = ErrorKind::BadHeader;
          e.detail = "header too long";
        } else {
          e.kind = ErrorKind::BadStatus;
          e.detail = "status line too long";
        }
        break;
      default:
        e.kind = ErrorKind::Io;
        e.cause = cause_text();
        break;
    }
    return e;
  }

  types::Result<std::string_view, json::ReadError> next_chunk() {
    // The reader is done with what it was handed last; bytes that came with the head stay.
    buffer.erase(0, handed);
    handed = 0;
    if (paused) {
      // Hands the held bytes over at once; a failure there is the transfer's.
      paused = false;
      if (CURLcode rc = curl_easy_pause(easy, CURLPAUSE_CONT); rc != CURLE_OK) {
        finished = true;
        result = rc;
      }
    }
    while (buffer.empty() && !finished && !too_large) pump([this] { return !buffer.empty(); });
    if (!buffer.empty()) {
      handed = buffer.size();
      return std::string_view(buffer);
    }
    if (too_large) {
      body_failure = BodyFailure::TooLarge;
      return types::Err{
          json::ReadError{false, "reply body larger than " + std::to_string(max_body) + " bytes"}};
    }
    if (result == CURLE_OK) return std::string_view();
    if (result == CURLE_OPERATION_TIMEDOUT) {
      body_failure = BodyFailure::TimedOut;
      return types::Err{json::ReadError{true, kTimedOutReading}};
    }
    body_failure = BodyFailure::Broken;
    return types::Err{json::ReadError{false, cause_text()}};
  }
};

Reply::Reply(std::unique_ptr<Transfer> t) : t_(std::move(t)) {}
Reply::Reply(Reply&&) noexcept = default;
Reply& Reply::operator=(Reply&&) noexcept = default;
Reply::~Reply() = default;
long Reply::status() const {
  return t_->status;
}
const std::string& Reply::url() const {
  return t_->url;
}
json::Source& Reply::body() {
  return t_->body;
}
std::optional<BodyFailure> Reply::body_failure() const {
  return t_->body_failure;
}
std::uint64_t Reply::body_bytes() const {
  return t_->received;
}
std::chrono::nanoseconds Reply::time_waited() const {
  return t_->waited;
}

namespace {

enum class Method { Post, Get };

void set(CURL* easy, CURLoption opt, long v) {
  if (curl_easy_setopt(easy, opt, v) != CURLE_OK) fatal("libcurl rejected an option");
}
void set(CURL* easy, CURLoption opt, const char* v) {
  if (curl_easy_setopt(easy, opt, v) != CURLE_OK) fatal("libcurl rejected an option");
}
template <typename P>
void set_ptr(CURL* easy, CURLoption opt, P* v) {
  if (curl_easy_setopt(easy, opt, v) != CURLE_OK) fatal("libcurl rejected an option");
}

// Where a request begins: the time it may still wait, and what its predecessors waited.
struct WaitBudget {
  Clock::duration left;
  Clock::duration waited;
};

std::unique_ptr<Reply::Transfer> start(const Url& url, Method method, std::string_view content_type,
                                       std::string body, WaitBudget budget, const Options& options) {
  auto t = std::make_unique<Reply::Transfer>();
  t->url = url.display();
  t->max_body = options.max_body_bytes.value_or(MAX_BODY_BYTES);
  t->wait_left = budget.left;
  t->waited = budget.waited;
  t->easy = curl_easy_init();
  t->multi = curl_multi_init();
  if (t->easy == nullptr || t->multi == nullptr) fatal("libcurl could not start a request");
  CURL* e = t->easy;

  set(e, CURLOPT_URL, url.full().c_str());
  set(e, CURLOPT_PROTOCOLS_STR, "http,https");
  set(e, CURLOPT_NOSIGNAL, 1L);
  set(e, CURLOPT_ERRORBUFFER, t->errbuf);
  // Proxy settings of the environment are never consulted.
  set(e, CURLOPT_PROXY, "");
  set(e, CURLOPT_FOLLOWLOCATION, 0L);
  set(e, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  // Nothing is shared with any other request.
  set(e, CURLOPT_FRESH_CONNECT, 1L);
  set(e, CURLOPT_FORBID_REUSE, 1L);
  set(e, CURLOPT_SSL_SESSIONID_CACHE, 0L);
  set(e, CURLOPT_USERAGENT, kUserAgent);
  // Scan pages run to megabytes: fewer, larger reads.
  set(e, CURLOPT_BUFFERSIZE, 128L * 1024);
  // Connecting is all waiting: libcurl's own limit serves, within what is left of the time limit.
  const auto left =
      std::max<long>(1, static_cast<long>(std::chrono::ceil<std::chrono::milliseconds>(budget.left).count()));
  set(e, CURLOPT_CONNECTTIMEOUT_MS, std::min<long>(left, static_cast<long>(options.connect_limit.count())));

  // TLS 1.2 or 1.3, verified against the built-in roots only: no CA file or directory of the
  // machine is read.
  set(e, CURLOPT_SSLVERSION,
      static_cast<long>(CURL_SSLVERSION_TLSv1_2) | static_cast<long>(CURL_SSLVERSION_MAX_TLSv1_3));
  set(e, CURLOPT_SSL_VERIFYPEER, 1L);
  set(e, CURLOPT_SSL_VERIFYHOST, 2L);
  set_ptr<const char>(e, CURLOPT_CAPATH, nullptr);
  set_ptr<const char>(e, CURLOPT_CAINFO, nullptr);
  const std::string& roots = root_bundle();
  curl_blob blob{const_cast<char*>(roots.data()), roots.size(), CURL_BLOB_NOCOPY};
  set_ptr(e, CURLOPT_CAINFO_BLOB, &blob);
  set(e, CURLOPT_SSL_OPTIONS, static_cast<long>(CURLSSLOPT_NO_REVOKE));

  std::string ct = "content-type: ";
  ct.append(content_type);
  t->headers = curl_slist_append(t->headers, ct.c_str());
  // No "Expect: 100-continue" wait before larger bodies.
  t->headers = curl_slist_append(t->headers, "Expect:");
  if (t->headers == nullptr) fatal("out of memory");
  set_ptr(e, CURLOPT_HTTPHEADER, t->headers);

  if (method == Method::Post) {
    t->request_body = std::move(body);
    set(e, CURLOPT_POST, 1L);
    set_ptr<const char>(e, CURLOPT_POSTFIELDS, t->request_body.data());
    if (curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t->request_body.size())) !=
        CURLE_OK) {
      fatal("libcurl rejected an option");
    }
  } else {
    set(e, CURLOPT_HTTPGET, 1L);
  }

  set_ptr<void>(e, CURLOPT_HEADERDATA, t.get());
  if (curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &Reply::Transfer::on_header) != CURLE_OK ||
      curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Reply::Transfer::on_body) != CURLE_OK) {
    fatal("libcurl rejected an option");
  }
  set_ptr<void>(e, CURLOPT_WRITEDATA, t.get());

  if (curl_multi_add_handle(t->multi, e) != CURLM_OK) fatal("libcurl multi handle failed");
  return t;
}

bool is_redirect(long status) {
  return status >= 300 && status <= 399;
}

}  // namespace

struct PendingPost::State {
  Url url;
  std::string content_type;
  Options options;
  std::string first_url;
  Method method = Method::Post;
  unsigned followed = 0;
  std::unique_ptr<Reply::Transfer> transfer;
  std::optional<Error> failed;  // before any request could go out

  // The next request to the URL held, or why it cannot be made.
  std::optional<Error> begin(std::string body) {
    std::string scheme = url.part(CURLUPART_SCHEME);
    if (scheme != "http" && scheme != "https") {
      return Error{ErrorKind::UnknownScheme, url.display(), "unknown scheme '" + scheme + "'", "", 0, ""};
    }
    // A redirect's request waits at most what the one before it left.
    const WaitBudget budget = transfer ? WaitBudget{transfer->wait_left, transfer->waited}
                                       : WaitBudget{options.time_limit, Clock::duration::zero()};
    transfer.reset();
    transfer = start(url, method, content_type, std::move(body), budget, options);
    return std::nullopt;
  }

  types::Result<Reply, Error> finish() {
    auto r = follow();
    if (r || !transfer) return r;
    Error e = r.error();
    e.waited = transfer->waited;
    return types::Err{std::move(e)};
  }

  types::Result<Reply, Error> follow() {
    if (failed) return types::Err{std::move(*failed)};
    for (;;) {
      Reply::Transfer& t = *transfer;
      if (auto head_failed = t.await_head()) return types::Err{std::move(*head_failed)};

      const long status = t.status;
      if (is_redirect(status) && t.location) {
        // 301-303 turn into a GET; 307 and 308 are followed only by a request without a body.
        bool follow = status == 301 || status == 302 || status == 303 ||
                      ((status == 307 || status == 308) && method == Method::Get);
        if (follow) {
          if (followed + 1 >= MAX_REDIRECTS) {
            return types::Err{Error{ErrorKind::TooManyRedirects, t.url,
                                    "reached max redirects (" + std::to_string(MAX_REDIRECTS) + ")", "", 0,
                                    ""}};
          }
          if (auto bad = url.set(*t.location)) {
            return types::Err{
                Error{ErrorKind::BadUrl, t.url, "Bad redirection: " + *t.location, *bad, 0, ""}};
          }
          if (status <= 303) method = Method::Get;
          ++followed;
          if (auto refused = begin("")) return types::Err{std::move(*refused)};
          continue;
        }
      }
      if (status >= 400) {
        return types::Err{Error{ErrorKind::Status, t.url, "", "", status, followed > 0 ? first_url : ""}};
      }
      return Reply(std::move(transfer));
    }
  }
};

PendingPost::PendingPost(std::unique_ptr<State> s) : s_(std::move(s)) {}
PendingPost::PendingPost(PendingPost&&) noexcept = default;
PendingPost& PendingPost::operator=(PendingPost&&) noexcept = default;
PendingPost::~PendingPost() = default;

types::Result<Reply, Error> PendingPost::finish() && {
  auto s = std::move(s_);
  return s->finish();
}

PendingPost start_post(std::string_view url_text, std::string_view content_type, std::string body,
                       const Options& options) {
  global_init();
  auto s = std::make_unique<PendingPost::State>();
  s->options = options;
  s->content_type = std::string(content_type);
  if (auto bad = s->url.set(std::string(url_text))) {
    s->failed = Error{ErrorKind::BadUrl, "", "failed to parse URL: " + *bad, "", 0, ""};
    return PendingPost(std::move(s));
  }
  s->first_url = s->url.display();
  s->failed = s->begin(std::move(body));
  if (!s->failed) s->transfer->await_sent();
  return PendingPost(std::move(s));
}

types::Result<Reply, Error> post(std::string_view url, std::string_view content_type, std::string body,
                                 const Options& options) {
  return start_post(url, content_type, std::move(body), options).finish();
}

}  // namespace quillmere::mobile::http
