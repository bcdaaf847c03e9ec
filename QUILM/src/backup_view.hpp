#pragma once

// The backup screen's model: the new wallet's phrase, the two typed check words, and whether the
// phrase was copied.

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

#include "QUILM/src/content_view.hpp"

namespace quillmere::app {

class BackupView : public QObject {
  Q_OBJECT
  QML_NAMED_ELEMENT(BackupViewModel)
  // The root whose confirmBackup ends the screen (QML); C++ users set onDone instead.
  Q_PROPERTY(quillmere::app::ContentView* root READ root WRITE setRoot NOTIFY changed)
  Q_PROPERTY(QString phrase READ phrase WRITE setPhrase NOTIFY changed)
  Q_PROPERTY(QStringList words READ words NOTIFY changed)
  Q_PROPERTY(QString a READ a WRITE setA NOTIFY changed)
  Q_PROPERTY(QString b READ b WRITE setB NOTIFY changed)
  Q_PROPERTY(bool copied READ copied NOTIFY changed)
  Q_PROPERTY(bool canContinue READ canContinue NOTIFY changed)

 public:
  explicit BackupView(QObject* parent = nullptr) : QObject(parent) {}

  std::function<void()> onDone;

  ContentView* root() const { return root_; }
  void setRoot(ContentView* root);
  QString phrase() const { return phrase_; }
  void setPhrase(const QString& phrase);
  QStringList words() const;
  QString a() const { return a_; }
  void setA(const QString& a);
  QString b() const { return b_; }
  void setB(const QString& b);
  bool copied() const { return copied_; }

  // Word 4 and word 18 typed as in the phrase, ignoring case and surrounding spaces.
  bool canContinue() const;
  Q_INVOKABLE void copyPhrase();
  Q_INVOKABLE void done();

 signals:
  void changed();

 private:
  QPointer<ContentView> root_;
  QString phrase_;
  QString a_;
  QString b_;
  bool copied_ = false;
};

// Whether a typed word is `expected`: spaces and tabs around it are ignored (line breaks are not),
// and the two are compared lowercased, under canonical equivalence.
bool typedWordMatches(const QString& typed, const QString& expected);

}  // namespace quillmere::app
