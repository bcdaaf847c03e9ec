// The app's entry: one window showing the root view, always in the dark appearance.

#include <QtQml/qqmlextensionplugin.h>
#include <QGuiApplication>
#include <QPalette>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>

#include <cstdio>

#include "QUILM/src/palette.hpp"

Q_IMPORT_QML_PLUGIN(QUILMPlugin)

namespace {

// The platform's light-on-black look, whatever the desktop's own theme is.
QPalette darkAppearance() {
  using quillmere::app::Palette;
  QPalette p;
  const QColor text(Qt::white);
  p.setColor(QPalette::Window, Palette::background());
  p.setColor(QPalette::WindowText, text);
  p.setColor(QPalette::Base, Palette::card());
  p.setColor(QPalette::AlternateBase, Palette::card());
  p.setColor(QPalette::Text, text);
  p.setColor(QPalette::PlaceholderText, Palette::muted());
  p.setColor(QPalette::Button, Palette::card());
  p.setColor(QPalette::ButtonText, text);
  p.setColor(QPalette::BrightText, text);
  p.setColor(QPalette::Highlight, Palette::highlight());
  p.setColor(QPalette::HighlightedText, text);
  p.setColor(QPalette::ToolTipBase, Palette::card());
  p.setColor(QPalette::ToolTipText, text);
  p.setColor(QPalette::Mid, Palette::muted());
  p.setColor(QPalette::Dark, Palette::background());
  p.setColor(QPalette::Light, Palette::muted());
  p.setColor(QPalette::Disabled, QPalette::Text, Palette::muted());
  p.setColor(QPalette::Disabled, QPalette::ButtonText, Palette::muted());
  p.setColor(QPalette::Disabled, QPalette::WindowText, Palette::muted());
  return p;
}

}  // namespace

int main(int argc, char* argv[]) {
  QGuiApplication::setOrganizationName(QStringLiteral("quillmere"));
  QGuiApplication::setApplicationName(QStringLiteral("QUILM"));
  QGuiApplication app(argc, argv);
  QGuiApplication::setPalette(darkAppearance());
  QQuickStyle::setStyle(QStringLiteral("Basic"));

  QQmlApplicationEngine engine;
  QObject::connect(
      &engine, &QQmlApplicationEngine::objectCreationFailed, &app, [] { QCoreApplication::exit(1); },
      Qt::QueuedConnection);
  engine.addImportPath(QStringLiteral("qrc:/"));
  engine.load(QUrl(QStringLiteral("qrc:/QUILM/Main.qml")));
  if (engine.rootObjects().isEmpty()) return 1;

  // Lets a test see the window come up and end the program cleanly.
  if (qEnvironmentVariableIsSet("QUILM_QUIT_AFTER_FIRST_FRAME")) {
    if (auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first())) {
      QObject::connect(
          window, &QQuickWindow::frameSwapped, &app,
          [] {
            std::puts("first frame shown");
            std::fflush(stdout);
            QCoreApplication::quit();
          },
          Qt::QueuedConnection);
    }
  }
  return app.exec();
}
