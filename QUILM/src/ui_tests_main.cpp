// Entry of the view-model tests: a GUI application offscreen (clipboard, queued calls, timers),
// with settings and app data kept in a temporary directory.

#include <gtest/gtest.h>

#include <QtQml/qqmlextensionplugin.h>
#include <QGuiApplication>
#include <QSettings>
#include <QTemporaryDir>

Q_IMPORT_QML_PLUGIN(QUILMPlugin)

int main(int argc, char* argv[]) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication::setOrganizationName(QStringLiteral("quillmere-tests"));
  QGuiApplication::setApplicationName(QStringLiteral("quilm_ui_tests"));
  QGuiApplication app(argc, argv);
  QTemporaryDir scratch;
  QSettings::setDefaultFormat(QSettings::IniFormat);
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope,
                     scratch.filePath(QStringLiteral("settings")));
  qputenv("QUILLMERE_APP_DATA_DIR", scratch.filePath(QStringLiteral("appdata")).toUtf8());
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
