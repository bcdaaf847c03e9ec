#pragma once

// Drives the node stand-in's JSON-RPC from tests over libcurl directly, so that a test of the
// wallet's own node client never depends on that client to set up the chain it checks against.
// The caller links libcurl.

#include <curl/curl.h>

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace quillmere::devnode {

namespace detail {
inline std::size_t collect(char* data, std::size_t size, std::size_t n, void* out) {
  static_cast<std::string*>(out)->append(data, size * n);
  return size * n;
}
}  // namespace detail

// POSTs {"id":1,"method":method,"params":params} to the node at `url`; `params` is JSON text.
// The reply body, or nullopt when the request did not complete.
inline std::optional<std::string> rpc(const std::string& url, const std::string& method,
                                      const std::string& params) {
  const std::string body = "{\"id\":1,\"method\":\"" + method + "\",\"params\":" + params + "}";
  CURL* curl = curl_easy_init();
  if (curl == nullptr) return std::nullopt;
  std::string reply;
  curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.c_str());
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &detail::collect);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply);
  // Mining a long run of blocks takes a while on a slow or sanitized build.
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, 120L);
  const CURLcode result = curl_easy_perform(curl);
  curl_slist_free_all(headers);
  curl_easy_cleanup(curl);
  if (result != CURLE_OK) return std::nullopt;
  return reply;
}

// The development method "dev_mine": `blocks` blocks, paying their coinbase to `address` if given.
// The reply body, or nullopt when the request did not complete.
inline std::optional<std::string> mine(const std::string& url, std::uint64_t blocks,
                                       const std::string& address = "") {
  std::string params = "{\"blocks\":" + std::to_string(blocks);
  if (!address.empty()) params += ",\"address\":\"" + address + "\"";
  return rpc(url, "dev_mine", params + "}");
}

// The "tip_height" a reply carries, or nullopt when it has none.
inline std::optional<std::uint64_t> tip_height(const std::string& reply) {
  static constexpr std::string_view key = "\"tip_height\":";
  const auto at = reply.find(key);
  if (at == std::string::npos) return std::nullopt;
  std::uint64_t tip = 0;
  const char* first = reply.data() + at + key.size();
  const char* last = reply.data() + reply.size();
  while (first != last && *first == ' ') ++first;
  const auto [end, error] = std::from_chars(first, last, tip);
  if (error != std::errc{} || end == first) return std::nullopt;
  return tip;
}

}  // namespace quillmere::devnode
