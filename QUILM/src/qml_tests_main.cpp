// Entry of the QML tests: the app's module is linked in, settings and app data go to a temporary
// directory, and the screens get the app's style.

#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest/quicktest.h>
#include <QQmlEngine>
#include <QSettings>
#include <QTemporaryDir>

#include "QUILM/src/appearance.hpp"

Q_IMPORT_QML_PLUGIN(QUILMPlugin)

class Setup : public QObject {
  Q_OBJECT

 public slots:
  void applicationAvailable() {
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope,
                       scratch_.filePath(QStringLiteral("settings")));
    qputenv("QUILLMERE_APP_DATA_DIR", scratch_.filePath(QStringLiteral("appdata")).toUtf8());
    quillmere::app::applyAppearance();
  }
  void qmlEngineAvailable(QQmlEngine* engine) { engine->addImportPath(QStringLiteral("qrc:/")); }

 private:
  QTemporaryDir scratch_;
};

QUICK_TEST_MAIN_WITH_SETUP(quilm_qml, Setup)

#include "qml_tests_main.moc"
