#include "QUILM/src/receive_sheet.hpp"

#include "QUILM/src/clipboard.hpp"

namespace quillmere::app {

void ReceiveSheet::setAddress(const QString& address) {
  if (address == address_) return;
  address_ = address;
  emit addressChanged();
}

void ReceiveSheet::copyAddress() const {
  setClipboardText(address_);
}

}  // namespace quillmere::app
