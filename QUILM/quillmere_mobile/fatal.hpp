#pragma once

// The app's fatal stop: for states the boundary cannot continue from (a library that does not
// match the app, a broken invariant, a failure of a call that must not fail).

#include <string_view>

namespace quillmere::app {

inline constexpr std::string_view fatalErrorTitle = "Fatal error";

// Reports a fatal stop. The default writes the title and the message to stderr. The process is
// aborted when the handler returns; a test's handler may throw instead.
using FatalHandler = void (*)(std::string_view title, std::string_view message);

// Puts `handler` in place (nullptr restores the default) and returns the one it replaces.
FatalHandler setFatalHandler(FatalHandler handler);

[[noreturn]] void fatalStop(std::string_view message);

}  // namespace quillmere::app
