#pragma once

#include <exception>
#include <string>

namespace quillmere::app {

// The text shown for a failed library call: the thrown error's localized description.
std::string errorText(const std::exception_ptr& error);

}  // namespace quillmere::app
