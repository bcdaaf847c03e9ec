#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quillmere-wallet/records.hpp"

// The state file's JSON: written in one fixed two-space-indented layout, read
// strictly (any fault makes the whole document unreadable).
namespace quillmere::wallet {

std::string write_state_document(const std::vector<OwnedOutput>& outputs, std::uint64_t scanned_to,
                                 const std::vector<HistoryEntry>& history, std::uint64_t birth_height);
std::string write_state_document(const WalletFile& file);

// Nothing when the text is not a readable state document.
std::optional<WalletFile> read_state_document(std::string_view text);

}  // namespace quillmere::wallet
