import QtQuick
import QtQuick.Controls
import QUILM

// One movement: direction glyph, direction and detail line, signed amount, each in its own text
// style whatever the amount's length. The amount stands beside the texts when it fits there with
// the direction whole and the detail line showing its height and the start of its memo. Else it
// takes a line of its own beneath them, across the row, where the detail line gets the row's
// width; should that line still be too short, the amount breaks before its ticker. A number is
// never cut, and each row decides for itself.
//
// Anchored rather than laid out, with every height a whole number of points: the rows of a list
// start on whole pixels, and their texts stay sharp.
Item {
    id: row
    // {glyph, direction, detail, amount, incoming}, as the home screen's model gives it.
    property var entry: ({})

    readonly property int glyphSize: 38
    readonly property int spacing: 8
    // Inset above and below the row.
    readonly property int inset: 8
    // Between the texts and an amount on its own line.
    readonly property int amountGap: 4
    // A memo keeps at least this many characters in view beside an amount; the amount moves to
    // its own line before the memo shrinks further.
    readonly property int memoStub: 4

    // The width the glyph leaves to the texts and an amount beside them.
    readonly property real room: width - glyphSize - 2 * spacing
    // What the direction and the detail line need beside an amount.
    readonly property int textsNeed: Math.ceil(Math.max(directionMetrics.advanceWidth, stubMetrics.advanceWidth)) + 1
    readonly property int amountNeed: Math.ceil(amountMetrics.advanceWidth) + 1
    readonly property bool amountBelow: amountNeed > room - textsNeed

    // The height of the glyph and the texts beside it.
    readonly property int topHeight: Math.max(glyphSize, Math.ceil(texts.implicitHeight))

    implicitWidth: glyphSize + textsNeed + amountNeed + 2 * spacing
    implicitHeight: 2 * inset + topHeight + (amountBelow ? amountGap + Math.ceil(amount.implicitHeight) : 0)

    // The detail line as far as it must show beside an amount: "pending" or the height whole,
    // and the memo's first characters before the ellipsis.
    function detailStub(detail) {
        const text = String(detail || "")
        const at = text.indexOf(" \u00b7 ")
        if (at < 0)
            return text
        const memo = Array.from(text.slice(at + 3))
        return memo.length <= memoStub ? text : text.slice(0, at + 3) + memo.slice(0, memoStub).join("") + "\u2026"
    }

    TextMetrics { id: directionMetrics; font: direction.font; text: row.entry.direction || "" }
    TextMetrics { id: stubMetrics; font: detail.font; text: row.detailStub(row.entry.detail) }
    TextMetrics { id: amountMetrics; font: amount.font; text: row.entry.amount || "" }

    Rectangle {
        id: glyph
        x: 0
        y: row.inset + Math.round((row.topHeight - height) / 2)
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
        objectName: "texts"
        x: row.glyphSize + row.spacing
        y: row.inset + Math.round((row.topHeight - implicitHeight) / 2)
        width: (row.amountBelow ? row.width : amount.x - row.spacing) - x
        spacing: 2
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
        x: row.width - width
        y: row.amountBelow ? row.inset + row.topHeight + row.amountGap
                           : row.inset + Math.round((row.topHeight - implicitHeight) / 2)
        width: row.amountBelow ? row.width : row.amountNeed
        text: row.entry.amount
        color: row.entry.incoming ? PaletteColors.positive : "white"
        font.pixelSize: Theme.subheadline
        font.weight: Font.DemiBold
        // The only space of an amount is the one before its ticker.
        wrapMode: Text.WordWrap
        horizontalAlignment: Text.AlignRight
    }
}
