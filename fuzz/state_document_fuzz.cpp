// Arbitrary bytes into the state-document reader. Whatever it accepts must
// write back to a document that reads as the same state and writes the same
// bytes again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "quillmere-wallet/state_document.hpp"
#include "storage/files.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quillmere::wallet;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto doc = read_state_document(text);
  // Opening reads only UTF-8 text; other bytes inside strings are not kept as such.
  if (!doc || !quillmere::storage::is_utf8(text)) return 0;
  const std::string written = write_state_document(*doc);
  const auto again = read_state_document(written);
  if (!again || !(*again == *doc)) std::abort();
  if (write_state_document(*again) != written) std::abort();
  return 0;
}
