import QtQuick
import QtQuick.Controls
import QUILM

// A tab's vertical scroll view, indicators shown, over the screen background.
ScrollView {
    id: scroll
    default property alias content: holder.data

    contentWidth: availableWidth
    clip: true
    // The indicator shows whenever there is more to scroll to.
    ScrollBar.vertical.policy: contentHeight > availableHeight ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded
    background: Rectangle { color: PaletteColors.background }

    Item {
        id: holder
        width: scroll.availableWidth
        implicitHeight: childrenRect.height
    }
}
