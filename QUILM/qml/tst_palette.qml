import QtQuick
import QtTest
import QUILM

TestCase {
    name: "Palette"

    function test_colours() {
        compare(PaletteColors.accent, Qt.rgba(0.76, 0.31, 0.88, 1))
        compare(PaletteColors.background, Qt.rgba(0.027, 0.024, 0.059, 1))
    }
}
