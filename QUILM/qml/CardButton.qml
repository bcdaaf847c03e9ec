import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QUILM

// A filled, tinted button whose label is a symbol and a title.
Button {
    id: button
    property string symbol: ""
    property color tint: PaletteColors.accent

    contentItem: RowLayout {
        spacing: 6
        Item { Layout.fillWidth: true }
        Label { text: button.symbol; color: "white"; visible: button.symbol !== "" }
        Label { text: button.text; color: "white"; font.weight: Font.DemiBold }
        Item { Layout.fillWidth: true }
    }
    background: Rectangle {
        radius: 8
        color: button.down ? Qt.darker(button.tint, 1.2) : button.tint
    }
}
