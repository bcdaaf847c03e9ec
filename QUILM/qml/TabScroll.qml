import QtQuick
import QtQuick.Controls
import QUILM

// A tab's vertical scroll view over the screen background.
ScrollArea {
    id: scroll
    default property alias content: holder.data

    clip: true
    background: Rectangle { color: PaletteColors.background }

    Item {
        id: holder
        width: scroll.availableWidth
        implicitHeight: childrenRect.height
    }
}
