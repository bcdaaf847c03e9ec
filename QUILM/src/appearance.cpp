#include "QUILM/src/appearance.hpp"

#include <QFont>
#include <QGuiApplication>
#include <QPalette>
#include <QQuickStyle>

#include "QUILM/src/palette.hpp"

namespace quillmere::app {
namespace {

// The platform's light-on-black look, whatever the desktop's own theme is.
QPalette darkAppearance() {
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

// Roboto stands in for the phone's system font (fonts-roboto-unhinted); where it is missing the
// platform's sans-serif font is used. The body style's size is the default.
QFont systemFont() {
  QFont font(QStringLiteral("Roboto"));
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(17);
  return font;
}

}  // namespace

void applyAppearance() {
  QGuiApplication::setPalette(darkAppearance());
  QGuiApplication::setFont(systemFont());
  QQuickStyle::setStyle(QStringLiteral("Basic"));
}

}  // namespace quillmere::app
