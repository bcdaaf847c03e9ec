#pragma once

// The first-run screen's model: the create and restore requests go to the root's actions; the
// restore fields live here while the screen is shown.

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "QUILM/src/content_view.hpp"

namespace quillmere::app {

// A typed birth height: ASCII digits, optionally after one '+', that fit in 64 bits. Anything
// else reads as 0, which only makes the restored wallet scan from the chain's start.
std::uint64_t parseBirthHeight(std::string_view text);

class OnboardView : public QObject {
  Q_OBJECT
  QML_NAMED_ELEMENT(OnboardViewModel)
  // The root whose actions the screen calls (QML); C++ users set onCreate/onRestore instead.
  Q_PROPERTY(quillmere::app::ContentView* root READ root WRITE setRoot NOTIFY changed)
  Q_PROPERTY(bool showRestore READ showRestore NOTIFY changed)
  Q_PROPERTY(QString words READ words WRITE setWords NOTIFY changed)
  Q_PROPERTY(QString height READ height WRITE setHeight NOTIFY changed)

 public:
  explicit OnboardView(QObject* parent = nullptr) : QObject(parent) {}

  std::function<void()> onCreate;
  std::function<void(const std::string& phrase, std::uint64_t birthHeight)> onRestore;

  ContentView* root() const { return root_; }
  void setRoot(ContentView* root);
  bool showRestore() const { return showRestore_; }
  QString words() const { return words_; }
  void setWords(const QString& words);
  QString height() const { return height_; }
  void setHeight(const QString& height);

  Q_INVOKABLE void create();
  Q_INVOKABLE void toggleRestore();
  Q_INVOKABLE void submitRestore();
  // Asked of the library each time the screen is drawn.
  Q_INVOKABLE QString privacyWarning() const;

 signals:
  void changed();

 private:
  QPointer<ContentView> root_;
  bool showRestore_ = false;
  QString words_;
  QString height_ = QStringLiteral("0");
};

}  // namespace quillmere::app
