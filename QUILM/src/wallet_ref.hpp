#pragma once

// The open wallet as it travels between screens in QML: a QVariant holding the proxy's shared
// pointer (null when no wallet is open). The proxy frees its library handle when the last holder
// lets go.

#include <QMetaType>
#include <QVariant>

#include <memory>

#include "QUILM/quillmere_mobile/mobile_wallet.hpp"

Q_DECLARE_METATYPE(std::shared_ptr<quillmere::app::MobileWallet>)

namespace quillmere::app {

inline QVariant walletRef(std::shared_ptr<MobileWallet> wallet) {
  return QVariant::fromValue(std::move(wallet));
}

inline std::shared_ptr<MobileWallet> walletFromRef(const QVariant& ref) {
  return ref.value<std::shared_ptr<MobileWallet>>();
}

}  // namespace quillmere::app
