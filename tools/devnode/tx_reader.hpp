#pragma once

#include <string>

#include "quillmere-ledger/tx.hpp"
#include "quillmere-mobile/json.hpp"
#include "types/result.hpp"

namespace quillmere::devnode {

// The transaction from its submitted JSON form (byte strings as arrays of numbers, signatures
// as {"r","s"}). The error is the text the node answers with.
types::Result<ledger::Transaction, std::string> read_transaction(const mobile::json::Value& tx);

}  // namespace quillmere::devnode
