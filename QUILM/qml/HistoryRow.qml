import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QUILM

// One movement: direction glyph, direction and detail line, signed amount. A long amount is
// scaled down to fit the row, never cut; the detail line is cut to one line.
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
        // The direction and the head of the detail line ("pending", or the height) show whole
        // whenever the row leaves room for them; only a memo after the height gives way to the
        // amount.
        Layout.minimumWidth: Math.max(direction.implicitWidth,
                                      Math.min(Math.ceil(detailHead.advanceWidth), row.width * 0.4))
        Layout.preferredWidth: Layout.minimumWidth
        TextMetrics {
            id: detailHead
            font: detail.font
            // A memo cut short after the height still needs room for its ellipsis.
            readonly property var parts: String(row.entry.detail || "").split(" \u00b7 ")
            text: parts.length > 1 ? parts[0] + " \u00b7 \u2026" : parts[0]
        }
        Label {
            id: direction
            text: row.entry.direction
            color: "white"
            font.pixelSize: Theme.subheadline
            font.weight: Font.DemiBold
        }
        Label {
            id: detail
            objectName: "detail"
            text: row.entry.detail
            color: PaletteColors.muted
            font.pixelSize: Theme.caption
            maximumLineCount: 1
            elide: Text.ElideRight
            Layout.fillWidth: true
        }
    }

    // Too long for the row at full size, the ticker takes a second line and both are scaled only
    // as far as two lines need.
    Label {
        objectName: "amount"
        text: row.entry.amount
        color: row.entry.incoming ? PaletteColors.positive : "white"
        font.pixelSize: Theme.subheadline
        font.weight: Font.DemiBold
        wrapMode: Text.WordWrap
        fontSizeMode: Text.Fit
        minimumPixelSize: Theme.smallestAmount
        horizontalAlignment: Text.AlignRight
        verticalAlignment: Text.AlignVCenter
        Layout.fillWidth: true
        Layout.fillHeight: true
        // The width of one line at full size (a fitted text's own implicit width follows its
        // fitted size, and would shrink it further).
        Layout.maximumWidth: Math.ceil(fullWidth.advanceWidth) + 1
        Layout.preferredWidth: Layout.maximumWidth

        TextMetrics {
            id: fullWidth
            font.pixelSize: Theme.subheadline
            font.weight: Font.DemiBold
            text: row.entry.amount
        }
    }
}
