#pragma once

// The open wallet as it travels between screens in QML: a QVariant holding a weak reference to
// the proxy (empty when no wallet is open). Only the root flow and running background jobs own
// the proxy; a reference kept by QML, whose garbage collector runs whenever it likes, must not
// keep the wallet's library object (its seed and keys) alive after the root has forgotten it.

#include <QMetaType>
#include <QVariant>

#include <memory>

#include "QUILM/quillmere_mobile/mobile_wallet.hpp"

Q_DECLARE_METATYPE(std::weak_ptr<quillmere::app::MobileWalletProtocol>)

namespace quillmere::app {

inline QVariant walletRef(std::weak_ptr<MobileWalletProtocol> wallet) {
  return QVariant::fromValue(std::move(wallet));
}

inline std::weak_ptr<MobileWalletProtocol> walletFromRef(const QVariant& ref) {
  return ref.value<std::weak_ptr<MobileWalletProtocol>>();
}

}  // namespace quillmere::app
