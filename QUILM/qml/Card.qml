import QtQuick
import QUILM

// A card: a rounded rectangle that holds a group of items. Nothing drawn on a card may reach
// past its edges (the screenshot check holds every screen to that).
Rectangle {
    radius: 18
    color: PaletteColors.card
}
