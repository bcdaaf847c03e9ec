import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QUILM

// One movement: direction glyph, direction and detail line, signed amount.
RowLayout {
    id: row
    // {glyph, direction, detail, amount, incoming}, as the home screen's model gives it.
    property var entry: ({})

    spacing: 8

    Rectangle {
        Layout.topMargin: 8
        Layout.bottomMargin: 8
        width: 38
        height: 38
        radius: 19
        color: Qt.rgba(0.11, 0.09, 0.19, 1)
        Label {
            anchors.centerIn: parent
            text: row.entry.glyph
            color: "white"
        }
    }

    ColumnLayout {
        spacing: 2
        Layout.fillWidth: true
        Label {
            text: row.entry.direction
            color: "white"
            font.pixelSize: 15
            font.weight: Font.DemiBold
        }
        Label {
            text: row.entry.detail
            color: PaletteColors.muted
            font.pixelSize: 12
            maximumLineCount: 1
            elide: Text.ElideRight
            Layout.fillWidth: true
        }
    }

    Label {
        text: row.entry.amount
        color: row.entry.incoming ? PaletteColors.positive : "white"
        font.pixelSize: 15
        font.weight: Font.DemiBold
    }
}
