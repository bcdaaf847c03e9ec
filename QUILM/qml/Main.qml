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

    // The light-on-black appearance for every control; the style's own palette is light.
    palette.window: PaletteColors.background
    palette.windowText: "white"
    palette.text: "white"
    palette.base: PaletteColors.card
    palette.alternateBase: PaletteColors.card
    palette.button: PaletteColors.card
    palette.buttonText: "white"
    palette.brightText: "white"
    palette.placeholderText: PaletteColors.muted
    palette.highlight: PaletteColors.highlight
    palette.highlightedText: "white"
    palette.mid: PaletteColors.muted
    palette.dark: PaletteColors.card
    palette.light: PaletteColors.muted

    ContentView {
        anchors.fill: parent
    }
}
