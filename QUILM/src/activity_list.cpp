#include "QUILM/src/activity_list.hpp"

#include <QString>

#include "QUILM/src/format_amount.hpp"

namespace quillmere::app {

bool isIncoming(const HistoryView& entry) {
  return entry.direction == "Received" || entry.direction == "Mined";
}

std::string historyDetail(const HistoryView& entry) {
  if (entry.pending) return "pending";
  std::string detail = entry.height ? "#" + std::to_string(*entry.height) : std::string();
  if (!entry.memo.empty()) detail += " · " + entry.memo;
  return detail;
}

std::string historyAmount(const HistoryView& entry) {
  return (isIncoming(entry) ? "+" : "−") + formatAmount(entry.amount) + " QUILM";
}

QVariantMap historyRow(const HistoryView& entry) {
  const bool incoming = isIncoming(entry);
  return {
      {"glyph", incoming ? QStringLiteral("↓") : QStringLiteral("↑")},
      {"direction", QString::fromStdString(entry.direction)},
      {"detail", QString::fromStdString(historyDetail(entry))},
      {"amount", QString::fromStdString(historyAmount(entry))},
      {"incoming", incoming},
  };
}

QVariantList historyList(std::span<const HistoryView> entries) {
  QVariantList rows;
  rows.reserve(static_cast<qsizetype>(entries.size()));
  for (const auto& entry : entries) rows.append(historyRow(entry));
  return rows;
}

}  // namespace quillmere::app
