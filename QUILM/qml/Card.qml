import QtQuick
import QUILM

// A card: a rounded rectangle with continuous corners that holds a group of items. Nothing drawn
// on a card may reach past its edges (the screenshot check holds every screen to that).
Item {
    property alias radius: shape.radius
    property alias color: shape.color
    property alias borderColor: shape.borderColor
    property alias borderWidth: shape.borderWidth

    ContinuousRect {
        id: shape
        anchors.fill: parent
        radius: 18
        color: PaletteColors.card
    }
}
