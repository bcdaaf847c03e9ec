import QtQuick
import QtQuick.Controls
import QUILM

// One movement: direction glyph, direction and detail line, signed amount. The amount is never
// cut or wrapped: its list picks one size at which every amount fits on one line. The direction
// and the head of the detail line ("pending", or the height) always show whole; only a memo
// after the height gives way, cut at the line's end.
//
// Anchored rather than laid out: the amount's width follows the list's size at once, also while
// the row sits on a hidden tab.
Item {
    id: row
    // {glyph, direction, detail, amount, incoming}, as the home screen's model gives it.
    property var entry: ({})
    // The size of every amount of the list.
    property int amountSize: Theme.subheadline
    // The room the direction and the head of the detail line need.
    property real columnWidth: 0
    property int glyphSize: 38
    property int spacing: 8

    implicitWidth: glyphSize + columnWidth + amount.implicitWidth + 2 * spacing
    implicitHeight: Math.max(glyph.height, texts.implicitHeight, amount.implicitHeight) + 16

    Rectangle {
        id: glyph
        anchors.verticalCenter: parent.verticalCenter
        width: row.glyphSize
        height: row.glyphSize
        radius: row.glyphSize / 2
        color: Qt.rgba(0.11, 0.09, 0.19, 1)
        Label {
            anchors.centerIn: parent
            text: row.entry.glyph
            font.pixelSize: Theme.body
            color: "white"
        }
    }

    Column {
        id: texts
        anchors { left: glyph.right; right: amount.left; verticalCenter: parent.verticalCenter }
        anchors { leftMargin: row.spacing; rightMargin: row.spacing }
        spacing: 2
        Label {
            text: row.entry.direction
            color: "white"
            font.pixelSize: Theme.subheadline
            font.weight: Font.DemiBold
        }
        Label {
            objectName: "detail"
            width: parent.width
            text: row.entry.detail
            color: PaletteColors.muted
            font.pixelSize: Theme.caption
            maximumLineCount: 1
            elide: Text.ElideRight
        }
    }

    Label {
        id: amount
        objectName: "amount"
        anchors { right: parent.right; verticalCenter: parent.verticalCenter }
        text: row.entry.amount
        color: row.entry.incoming ? PaletteColors.positive : "white"
        font.pixelSize: row.amountSize
        font.weight: Font.DemiBold
    }
}
