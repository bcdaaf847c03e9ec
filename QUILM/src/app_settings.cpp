#include "QUILM/src/app_settings.hpp"

#include <QSettings>
#include <QString>

namespace quillmere::app {

std::string AppSettings::node() const {
  return QSettings().value(nodeKey, QString::fromStdString(defaultNode_)).toString().toStdString();
}

void AppSettings::setNode(const std::string& node) const {
  QSettings().setValue(nodeKey, QString::fromStdString(node));
}

bool AppSettings::hide() const {
  return QSettings().value(hideKey, false).toBool();
}

void AppSettings::setHide(bool hide) const {
  QSettings().setValue(hideKey, hide);
}

}  // namespace quillmere::app
