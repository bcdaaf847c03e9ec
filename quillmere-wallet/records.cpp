#include "quillmere-wallet/records.hpp"

namespace quillmere::wallet {

std::string_view to_string(Direction d) {
  switch (d) {
    case Direction::Received:
      return "received";
    case Direction::Sent:
      return "sent";
    case Direction::Mined:
      return "mined";
  }
  return "received";
}

std::optional<Direction> direction_from_string(std::string_view text) {
  if (text == "received") return Direction::Received;
  if (text == "sent") return Direction::Sent;
  if (text == "mined") return Direction::Mined;
  return std::nullopt;
}

}  // namespace quillmere::wallet
