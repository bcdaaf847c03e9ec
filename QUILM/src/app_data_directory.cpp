#include "QUILM/src/app_data_directory.hpp"

#include <QDir>
#include <QStandardPaths>
#include <QtGlobal>

namespace quillmere::app {

namespace {

// On the phone platforms this is the per-user "Application Support" folder; on the desktop its
// nearest kin, the per-user data folder shared by applications.
QString applicationSupportDirectory() {
  const QString override = qEnvironmentVariable("QUILLMERE_APP_DATA_DIR");
  if (!override.isEmpty()) return override;
  const QStringList found = QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation);
  if (found.isEmpty()) qFatal("no application-support directory for this user");
  return found.first();
}

}  // namespace

std::string appDataDirectory() {
  const QString path = QDir::cleanPath(applicationSupportDirectory() + QStringLiteral("/quillmere"));
  QDir().mkpath(path);
  return QDir(path).absolutePath().toStdString();
}

}  // namespace quillmere::app
