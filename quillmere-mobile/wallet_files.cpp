#include "quillmere-mobile/wallet_files.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "quillmere-mobile/mobile_wallet.hpp"
#include "storage/wallet_error.hpp"

namespace quillmere::mobile {
namespace {

constexpr std::string_view STATE_SUFFIX = ".outputs.json";

// A path with a NUL byte names no file: the system would stop reading it at
// the NUL and so reach another one.
bool has_metadata(const std::string& path) {
  if (path.find('\0') != std::string::npos) return false;
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

}  // namespace

std::string join_path(std::string_view datadir, std::string_view name) {
  std::string path(datadir);
  if (!path.empty() && path.back() != '/') path += '/';
  path += name;
  return path;
}

bool wallet_exists(std::string_view datadir) {
  return has_metadata(join_path(datadir, SEED_FILE_NAME));
}

MobileResult<types::Unit> wipe_wallet(std::string_view datadir) {
  const std::string seed_path = join_path(datadir, SEED_FILE_NAME);
  const std::string state_path = seed_path + std::string(STATE_SUFFIX);
  for (const std::string* path : {&seed_path, &state_path}) {
    if (!has_metadata(*path)) continue;
    if (::unlink(path->c_str()) != 0)
      return types::Err{MobileError::failed("io: " + storage::os_error_text(errno))};
  }
  return types::Unit{};
}

}  // namespace quillmere::mobile
