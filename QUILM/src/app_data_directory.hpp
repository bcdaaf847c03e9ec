#pragma once

#include <string>

namespace quillmere::app {

// The absolute path of the app's data directory, "quillmere" inside the user's application-support
// directory, created on demand (a failure to create it is left to the library call that follows).
// Worked out afresh on every call. The environment variable QUILLMERE_APP_DATA_DIR, when set,
// stands in for the application-support directory (tests and side-by-side runs use it).
std::string appDataDirectory();

}  // namespace quillmere::app
