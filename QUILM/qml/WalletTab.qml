import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QUILM

// The wallet tab: header with the word mark, balance card, network card, recent movements.
Item {
    id: tab
    property var home

    implicitHeight: 188 - 40 + cards.implicitHeight + 48

    // The header band, with the cards overlapping its lower part.
    Rectangle {
        width: tab.width
        height: 188
        gradient: Gradient {
            GradientStop { position: 0; color: Qt.rgba(0.16, 0.09, 0.35, 1) }
            GradientStop { position: 1; color: PaletteColors.background }
        }

        ColumnLayout {
            anchors.centerIn: parent
            width: parent.width
            spacing: 28

            RowLayout {
                Layout.fillWidth: true
                Layout.leftMargin: 20
                Layout.rightMargin: 20
                Layout.topMargin: 8
                ToolButton {
                    objectName: "menuButton"
                    text: "☰"
                    palette.buttonText: "white"
                    background: Item {}
                    onClicked: tab.home.tab = 2
                }
                Item { Layout.fillWidth: true }
                ToolButton {
                    objectName: "refreshButton"
                    text: "↻"
                    palette.buttonText: "white"
                    background: Item {}
                    Accessible.name: qsTr("Refresh")
                    onClicked: tab.home.refresh()
                }
            }
            Label {
                text: "DUROZAVARODAD"
                font.pixelSize: 12
                font.weight: Font.DemiBold
                font.letterSpacing: 4
                color: Qt.rgba(0.91, 0.86, 1.0, 1)
                Layout.alignment: Qt.AlignHCenter
            }
        }
    }

    ColumnLayout {
        id: cards
        x: 14
        y: 188 - 40
        width: tab.width - 28
        spacing: 14

        // Balance card.
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: balance.implicitHeight + 32
            radius: 22
            color: Qt.rgba(0.08, 0.06, 0.13, 0.94)
            border.width: 1
            border.color: Qt.rgba(0.69, 0.32, 0.87, 0.2)

            ColumnLayout {
                id: balance
                anchors { left: parent.left; right: parent.right; top: parent.top; margins: 16 }
                spacing: 8

                RowLayout {
                    Layout.fillWidth: true
                    ToolButton {
                        objectName: "hideSwitch"
                        onClicked: tab.home.toggleHide()
                        contentItem: Row {
                            spacing: 6
                            Label { text: qsTr("Total balance"); color: PaletteColors.muted; font.pixelSize: 12 }
                            // eye.slash / eye
                            Label { text: tab.home.hide ? "⊘" : "◉"; color: PaletteColors.muted; font.pixelSize: 12 }
                        }
                        background: Item {}
                    }
                    Item { Layout.fillWidth: true }
                    Rectangle {
                        implicitWidth: badge.implicitWidth + 18
                        implicitHeight: badge.implicitHeight + 8
                        radius: height / 2
                        color: Qt.rgba(1, 1, 1, 0.08)
                        Row {
                            id: badge
                            anchors.centerIn: parent
                            spacing: 6
                            Rectangle {
                                width: 7; height: 7; radius: 3.5
                                color: PaletteColors.positive
                                anchors.verticalCenter: parent.verticalCenter
                            }
                            Label { text: qsTr("Quillmere"); color: "white"; font.pixelSize: 11 }
                        }
                    }
                }

                Row {
                    spacing: 8
                    Label {
                        id: total
                        objectName: "total"
                        text: tab.home.totalText
                        color: "white"
                        font.pixelSize: 32
                        font.bold: true
                        font.family: "monospace"
                    }
                    Label {
                        text: qsTr("QUILM")
                        color: PaletteColors.highlight
                        font.pixelSize: 20
                        font.bold: true
                        anchors.baseline: total.baseline
                    }
                }

                Label {
                    objectName: "spendable"
                    text: tab.home.spendableLine
                    color: PaletteColors.muted
                    font.pixelSize: 13
                }

                RowLayout {
                    Layout.fillWidth: true
                    Layout.topMargin: 6
                    spacing: 10
                    CardButton {
                        objectName: "receiveButton"
                        text: qsTr("Receive")
                        symbol: "↙"
                        tint: PaletteColors.accent
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        onClicked: tab.home.sheet = "receive"
                    }
                    CardButton {
                        objectName: "sendButton"
                        text: qsTr("Send")
                        symbol: "↗"
                        tint: Qt.rgba(0.24, 0.16, 0.44, 1)
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        onClicked: tab.home.sheet = "send"
                    }
                }
            }
        }

        // Network card.
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: network.implicitHeight + 32
            radius: 18
            color: PaletteColors.card

            ColumnLayout {
                id: network
                anchors { left: parent.left; right: parent.right; top: parent.top; margins: 16 }
                spacing: 6

                Label { text: qsTr("Network"); color: "white"; font.pixelSize: 17; font.weight: Font.DemiBold }
                InfoRow { objectName: "tipRow"; label: qsTr("Tip"); value: tab.home.tipText }
                InfoRow { objectName: "scannedRow"; label: qsTr("Scanned to"); value: tab.home.scannedText }
                InfoRow { label: qsTr("Fee"); value: qsTr("0.001 QUILM · burned while subsidy lasts") }
                Label {
                    objectName: "status"
                    text: tab.home.status
                    color: PaletteColors.muted
                    font.pixelSize: 12
                }
                Label {
                    objectName: "err"
                    visible: tab.home.hasErr
                    text: tab.home.err
                    color: "red"
                    font.pixelSize: 12
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            Label { text: qsTr("Recent"); color: "white"; font.pixelSize: 17; font.weight: Font.DemiBold }
            Item { Layout.fillWidth: true }
            ToolButton {
                objectName: "seeAll"
                text: qsTr("See all")
                font.pixelSize: 12
                palette.buttonText: PaletteColors.muted
                background: Item {}
                onClicked: tab.home.tab = 1
            }
        }

        ActivityList {
            objectName: "recentList"
            rows: tab.home.recent
            Layout.fillWidth: true
        }
    }
}
