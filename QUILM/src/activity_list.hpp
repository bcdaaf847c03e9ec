#pragma once

// How one movement of the history is shown, for the Activity tab and the wallet tab's recent list.

#include <QVariantList>
#include <QVariantMap>

#include <span>
#include <string>

#include "QUILM/quillmere_mobile/records.hpp"

namespace quillmere::app {

// Received and mined entries are incoming; every other direction is outgoing.
bool isIncoming(const HistoryView& entry);
// "pending", or "#height" and " · memo" as far as the entry has them.
std::string historyDetail(const HistoryView& entry);
// "+1.5 QUILM" for incoming, "−1.5 QUILM" (a minus sign) for outgoing.
std::string historyAmount(const HistoryView& entry);
// One row for QML: glyph, direction, detail, amount, incoming.
QVariantMap historyRow(const HistoryView& entry);
// The rows in the given order; QML tells them apart by position.
QVariantList historyList(std::span<const HistoryView> entries);

}  // namespace quillmere::app
