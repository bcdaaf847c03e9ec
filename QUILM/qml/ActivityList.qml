import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QUILM

// The movements, one row each in the order given, or the empty note; on its card.
Card {
    id: list
    // Rows as the home screen's model gives them (`history` or `recent`).
    property var rows: []

    // Every amount of the list is drawn at this one size: the largest text size, at most the
    // row's own style, at which each amount fits on one line beside its direction and the head of
    // its detail line. Below the smallest text style only an amount too long for any of them
    // goes, and never below the smallest amount size.
    property int amountSize: Theme.subheadline

    implicitHeight: column.implicitHeight + 28

    // A row's glyph and the space between its three parts.
    readonly property int glyphSize: 38
    readonly property int gap: 8
    // The room a row leaves to its column of texts and its amount together.
    readonly property real rowRoom: column.width - glyphSize - 2 * gap

    FontMetrics { id: strongMetrics; font.pixelSize: Theme.subheadline; font.weight: Font.DemiBold }
    FontMetrics { id: detailMetrics; font.pixelSize: Theme.caption }
    FontMetrics { id: amountMetrics; font.weight: Font.DemiBold }

    // What of the detail line always shows: "pending", or the height, with room for the
    // ellipsis of a memo that gives way.
    function detailHead(detail) {
        const parts = String(detail || "").split(" \u00b7 ")
        return parts.length > 1 ? parts[0] + " \u00b7 \u2026" : parts[0]
    }

    // The width the direction and the head of the detail line need whole.
    function columnWidth(row) {
        return Math.ceil(Math.max(strongMetrics.advanceWidth(row.direction || ""),
                                  detailMetrics.advanceWidth(detailHead(row.detail)))) + 1
    }

    function amountWidth(metrics, amount) {
        return Math.ceil(metrics.advanceWidth(amount || "")) + 1
    }

    function fitAmounts() {
        const sizes = [Theme.subheadline, Theme.footnote, Theme.caption, Theme.caption2, Theme.tabItem]
        for (let s = Theme.tabItem - 1; s >= Theme.smallestAmount; --s)
            sizes.push(s)
        const widths = rows.map(row => rowRoom - columnWidth(row))
        for (const size of sizes) {
            amountMetrics.font.pixelSize = size
            if (rows.every((row, i) => amountWidth(amountMetrics, row.amount) <= widths[i])) {
                amountSize = size
                return
            }
        }
        amountSize = Theme.smallestAmount
    }

    onRowsChanged: fitAmounts()
    onRowRoomChanged: fitAmounts()
    Component.onCompleted: fitAmounts()

    ColumnLayout {
        id: column
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 14 }
        spacing: 0

        Label {
            objectName: "emptyNote"
            visible: list.rows.length === 0
            text: qsTr("No movements yet.")
            color: PaletteColors.muted
            font.pixelSize: Theme.body
            padding: 16
            Layout.alignment: Qt.AlignHCenter
        }

        Repeater {
            model: list.rows
            HistoryRow {
                required property var modelData
                entry: modelData
                amountSize: list.amountSize
                columnWidth: list.columnWidth(modelData)
                glyphSize: list.glyphSize
                spacing: list.gap
                Layout.fillWidth: true
            }
        }
    }
}
