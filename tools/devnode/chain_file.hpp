#pragma once

#include <string>

#include "tools/devnode/chain.hpp"
#include "types/result.hpp"

namespace quillmere::devnode {

// The data file keeps the chain as a header naming the chain identifier, then one record per
// block after genesis, appended as each block is made.

// The chain in `path`, or a fresh one when the file does not exist yet (the file is then
// created). A record cut short by a crash is dropped from the file's end.
types::Result<Chain, std::string> open_chain_file(const std::string& path, const std::string& chain_id);

// Appends the block at `height` of `chain` to the file.
types::Result<types::Unit, std::string> append_block(const std::string& path, const Chain& chain,
                                                     std::uint64_t height);

}  // namespace quillmere::devnode
