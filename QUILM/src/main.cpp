// The app's entry: one window showing the root view, always in the dark appearance.

#include <QtQml/qqmlextensionplugin.h>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>

#include <cstdio>

#include "QUILM/src/appearance.hpp"

Q_IMPORT_QML_PLUGIN(QUILMPlugin)

int main(int argc, char* argv[]) {
  QGuiApplication::setOrganizationName(QStringLiteral("quillmere"));
  QGuiApplication::setApplicationName(QStringLiteral("QUILM"));
  QGuiApplication app(argc, argv);
  quillmere::app::applyAppearance();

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
