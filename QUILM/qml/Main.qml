import QtQuick
import QtQuick.Controls
import QUILM

// The app's one window; the root view decides what it shows.
ApplicationWindow {
    width: 400
    height: 820
    visible: true
    title: "QUILM"
    color: PaletteColors.background

    ContentView {
        anchors.fill: parent
    }
}
