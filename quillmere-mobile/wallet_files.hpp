#pragma once

#include <string>
#include <string_view>

namespace quillmere::mobile {

// datadir joined with name, a separator added unless datadir already ends with one.
std::string join_path(std::string_view datadir, std::string_view name);

}  // namespace quillmere::mobile
