import QtQuick
import QtQuick.Controls
import QUILM

// The default (borderless) button: its label in its tint, nothing behind it. The destructive role
// turns the label red. Disabled, the label is dimmed. The touch target stays 44 points high
// however small the label.
Button {
    id: control

    property color tint: Theme.defaultTint
    property bool destructive: false
    property string symbol: ""
    property bool symbolTrailing: false
    property int alignment: Qt.AlignHCenter

    readonly property color labelColor: !enabled ? Theme.disabledLabel
                                      : destructive ? Theme.red : tint

    implicitWidth: Math.max(Theme.touchTarget, implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Theme.touchTarget
    leftPadding: 8
    rightPadding: 8
    topPadding: 0
    bottomPadding: 0
    font.pixelSize: Theme.body

    contentItem: ButtonLabel {
        text: control.text
        font: control.font
        symbol: control.symbol
        symbolTrailing: control.symbolTrailing
        alignment: control.alignment
        color: control.labelColor
        opacity: control.down ? 0.45 : 1
    }

    background: Item {
        implicitWidth: Theme.touchTarget
        implicitHeight: Theme.touchTarget
    }
}
