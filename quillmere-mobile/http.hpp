#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "quillmere-mobile/json.hpp"
#include "types/result.hpp"

// One HTTP/1.1 POST per call over libcurl: a fresh handle and connection every time, no proxy,
// redirects followed by hand, https only against the root certificates built into the program.
namespace quillmere::mobile::http {

inline constexpr std::chrono::milliseconds DEFAULT_TIME_LIMIT{30'000};
// The fifth redirect of one request fails.
inline constexpr unsigned MAX_REDIRECTS = 5;
// The longest reply body read unless a request allows more: far above any reply but a scan
// page, and small enough that no reply held whole can exhaust a phone.
inline constexpr std::uint64_t MAX_BODY_BYTES = std::uint64_t{64} << 20;

struct Options {
  // The most time one request may spend waiting on the network: connecting, sending, the reply
  // head and the body, redirects included. Time the caller spends between its reads of the body,
  // or before it finishes a started request, is not the network's and does not count.
  std::chrono::milliseconds time_limit = DEFAULT_TIME_LIMIT;
  std::chrono::milliseconds connect_limit = DEFAULT_TIME_LIMIT;
  // A reply body longer than this fails when it is read, before any more of it is taken in.
  // Unset: MAX_BODY_BYTES, unless a layer above has its own default for its kind of request.
  std::optional<std::uint64_t> max_body_bytes = std::nullopt;
};

enum class ErrorKind : std::uint8_t {
  BadUrl,
  UnknownScheme,
  DnsFailed,
  ConnectionFailed,
  TooManyRedirects,
  BadStatus,
  BadHeader,
  Io,
  Status,  // a reply of 400 or above
};

// "Bad URL", "Dns Failed", ... ; "Network Error" for Io.
std::string_view kind_text(ErrorKind kind);

struct Error {
  ErrorKind kind = ErrorKind::Io;
  std::string url;              // empty when not known
  std::string detail;           // the client's own message, may be empty
  std::string cause;            // the underlying OS, URL-parser or TLS text, may be empty
  long status = 0;              // Status only
  std::string redirected_from;  // Status only: the first URL when the reply came after redirects
  // The time the request spent waiting on the network before it failed, redirects included.
  std::chrono::nanoseconds waited{0};

  // "URL: status code N (redirected from FIRST)" or "URL: Kind: detail: cause".
  std::string to_string() const;
};

// Why a reply's body stopped before its end, as its reader was told.
enum class BodyFailure : std::uint8_t {
  TooLarge,  // longer than the request's max_body_bytes
  TimedOut,  // the time limit ran out waiting for more of it
  Broken,    // the connection or the transfer failed
};

// A reply whose head has arrived; its body is read on demand by the JSON reader.
class Reply {
 public:
  struct Transfer;
  explicit Reply(std::unique_ptr<Transfer> t);
  Reply(Reply&&) noexcept;
  Reply& operator=(Reply&&) noexcept;
  ~Reply();

  long status() const;
  // The URL that answered (after any redirects).
  const std::string& url() const;
  // The body as it arrives. A time-out here is a ReadError with timed_out set and the text
  // "timed out reading response"; a body longer than the request's max_body_bytes is a
  // ReadError too.
  json::Source& body();
  // Once body() has failed: why. Nothing while it has not.
  std::optional<BodyFailure> body_failure() const;
  // The body bytes taken in so far.
  std::uint64_t body_bytes() const;
  // The time this request has spent waiting on the network so far, redirects included.
  std::chrono::nanoseconds time_waited() const;

 private:
  std::unique_ptr<Transfer> t_;
};

// POST body with the given content type. Statuses of 400 and above are failures.
types::Result<Reply, Error> post(std::string_view url, std::string_view content_type, std::string body,
                                 const Options& options = {});

// A POST whose request has gone out and whose reply has not been waited for, so that the server
// can work on it while the caller does something else on its own thread. Nothing moves on while
// it is only held: the reply waits in the connection, and the time held is not counted against
// the time limit. Dropping it closes the connection at once.
class PendingPost {
 public:
  struct State;
  explicit PendingPost(std::unique_ptr<State> s);
  PendingPost(PendingPost&&) noexcept;
  PendingPost& operator=(PendingPost&&) noexcept;
  ~PendingPost();

  // The reply exactly as post gives it: redirects, failures and limits alike.
  types::Result<Reply, Error> finish() &&;

 private:
  std::unique_ptr<State> s_;
};

// Connects and sends the request, then returns, whether the reply has begun or not. A failure
// so far (a bad URL, a refused connection) is held for finish to report.
PendingPost start_post(std::string_view url, std::string_view content_type, std::string body,
                       const Options& options = {});

// The PEM bundle of trusted roots compiled into the program.
std::string_view builtin_root_certificates();

}  // namespace quillmere::mobile::http
