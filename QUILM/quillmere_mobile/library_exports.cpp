#include "QUILM/quillmere_mobile/library_exports.hpp"

namespace quillmere::app {

namespace {

LibraryExports& table() {
  static LibraryExports exports;
  return exports;
}

}  // namespace

const LibraryExports& libraryExports() {
  return table();
}

ScopedLibraryExports::ScopedLibraryExports(const LibraryExports& replacement) : previous_(table()) {
  table() = replacement;
}

ScopedLibraryExports::~ScopedLibraryExports() {
  table() = previous_;
}

}  // namespace quillmere::app
