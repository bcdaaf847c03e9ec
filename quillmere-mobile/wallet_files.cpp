#include "quillmere-mobile/wallet_files.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "quillmere-mobile/mobile_wallet.hpp"
#include "quillmere-wallet/wallet.hpp"
#include "storage/files.hpp"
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
  if (seed_path.find('\0') != std::string::npos) return types::Unit{};
  // The copies set aside and the temporaries a crash left hold the same
  // secrets. They go first, so a wipe cut short leaves the seed file, and with
  // it a wallet that can be removed again.
  auto side_files = storage::remove_files_named(std::filesystem::path(datadir), [](std::string_view name) {
    return wallet::is_wallet_side_file(SEED_FILE_NAME, name);
  });
  if (!side_files) return types::Err{MobileError::failed("io: " + side_files.error().message())};
  for (const std::string* path : {&seed_path, &state_path}) {
    if (!has_metadata(*path)) continue;
    if (::unlink(path->c_str()) != 0)
      return types::Err{MobileError::failed("io: " + storage::os_error_text(errno))};
  }
  return types::Unit{};
}

}  // namespace quillmere::mobile
