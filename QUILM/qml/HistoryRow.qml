import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QUILM

// One movement: direction glyph, direction and detail line, signed amount. A long amount is
// scaled down to fit the row; the detail line is cut to one line.
RowLayout {
    id: row
    // {glyph, direction, detail, amount, incoming}, as the home screen's model gives it.
    property var entry: ({})

    spacing: 8

    Rectangle {
        Layout.topMargin: 8
        Layout.bottomMargin: 8
        Layout.alignment: Qt.AlignVCenter
        implicitWidth: 38
        implicitHeight: 38
        radius: 19
        color: Qt.rgba(0.11, 0.09, 0.19, 1)
        Label {
            anchors.centerIn: parent
            text: row.entry.glyph
            font.pixelSize: Theme.body
            color: "white"
        }
    }

    ColumnLayout {
        spacing: 2
        Layout.fillWidth: true
        // The direction and a short detail ("pending") always show whole; a longer detail line
        // gives way to the amount.
        Layout.minimumWidth: Math.max(direction.implicitWidth, shortDetail.advanceWidth)
        Layout.preferredWidth: Layout.minimumWidth
        TextMetrics {
            id: shortDetail
            font.pixelSize: Theme.caption
            text: "pending"
        }
        Label {
            id: direction
            text: row.entry.direction
            color: "white"
            font.pixelSize: Theme.subheadline
            font.weight: Font.DemiBold
        }
        Label {
            objectName: "detail"
            text: row.entry.detail
            color: PaletteColors.muted
            font.pixelSize: Theme.caption
            maximumLineCount: 1
            elide: Text.ElideRight
            Layout.fillWidth: true
        }
    }

    Label {
        objectName: "amount"
        text: row.entry.amount
        color: row.entry.incoming ? PaletteColors.positive : "white"
        font.pixelSize: Theme.subheadline
        font.weight: Font.DemiBold
        fontSizeMode: Text.HorizontalFit
        minimumPixelSize: Theme.smallestAmount
        horizontalAlignment: Text.AlignRight
        Layout.fillWidth: true
        Layout.maximumWidth: implicitWidth
        Layout.preferredWidth: implicitWidth
    }
}
