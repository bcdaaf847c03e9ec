import QtQuick
import QUILM

// Holds a sheet's content and closes the sheet as a phone's sheets close besides their Close
// button: dragged or flicked down (SheetDragArea), or by Escape or the Back key, whatever has
// focus. `dismissed` asks the owner to close the sheet as Close does.
SheetDragArea {
    id: area

    Shortcut {
        sequences: [StandardKey.Cancel, "Back"]
        enabled: area.visible
        onActivated: area.dismissed()
    }
}
