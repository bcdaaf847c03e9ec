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
                // The titles, not their touch areas, sit 20 points in.
                Layout.leftMargin: 20 - 8
                Layout.rightMargin: 20 - 8
                Layout.topMargin: 8
                PlainButton {
                    objectName: "menuButton"
                    text: "☰"
                    tint: "white"
                    font.pixelSize: Theme.title3
                    onClicked: tab.home.tab = 2
                }
                Item { Layout.fillWidth: true }
                PlainButton {
                    objectName: "refreshButton"
                    symbol: "arrow.clockwise"
                    tint: "white"
                    Accessible.name: qsTr("Refresh")
                    onClicked: tab.home.refresh()
                }
            }
            Label {
                text: "DUROZAVARODAD"
                font.pixelSize: Theme.caption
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

        Card {
            objectName: "balanceCard"
            Layout.fillWidth: true
            implicitHeight: balance.implicitHeight + 32
            radius: 22
            color: Qt.rgba(0.08, 0.06, 0.13, 0.94)
            borderWidth: 1
            borderColor: Qt.rgba(0.69, 0.32, 0.87, 0.2)

            FontMetrics {
                id: captionMetrics
                font.pixelSize: Theme.caption
            }

            ColumnLayout {
                id: balance
                anchors { left: parent.left; right: parent.right; top: parent.top; margins: 16 }
                spacing: 8

                RowLayout {
                    Layout.fillWidth: true
                    // The switch's touch area reaches above the card's inset; its label lines up.
                    Layout.topMargin: -(Theme.touchTarget - captionMetrics.height) / 2
                    Layout.bottomMargin: Layout.topMargin
                    PlainButton {
                        id: hideSwitch
                        objectName: "hideSwitch"
                        text: qsTr("Total balance")
                        tint: PaletteColors.muted
                        font.pixelSize: Theme.caption
                        symbol: tab.home.hide ? "eye.slash" : "eye"
                        symbolTrailing: true
                        leftPadding: 0
                        rightPadding: 0
                        alignment: Qt.AlignLeft
                        onClicked: tab.home.toggleHide()
                    }
                    Item { Layout.fillWidth: true }
                    Rectangle {
                        objectName: "networkBadge"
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
                            Label { text: qsTr("Quillmere"); color: "white"; font.pixelSize: Theme.caption2 }
                        }
                    }
                }

                // The total and the ticker on one baseline; a long total is scaled down to fit.
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 8
                    Label {
                        id: total
                        objectName: "total"
                        text: tab.home.totalText
                        color: "white"
                        font.pixelSize: Theme.balance
                        font.bold: true
                        font.family: Theme.monospace
                        fontSizeMode: Text.HorizontalFit
                        minimumPixelSize: Theme.smallestAmount
                        Layout.fillWidth: true
                        Layout.maximumWidth: implicitWidth
                        // As high as the scaled text, so that no gap opens under a long total.
                        Layout.preferredHeight: contentHeight
                        Layout.alignment: Qt.AlignBaseline
                    }
                    Label {
                        objectName: "ticker"
                        text: qsTr("QUILM")
                        color: PaletteColors.highlight
                        font.pixelSize: Theme.title3
                        font.bold: true
                        Layout.minimumWidth: implicitWidth
                        Layout.alignment: Qt.AlignBaseline
                    }
                    Item { Layout.fillWidth: true }
                }

                Label {
                    objectName: "spendable"
                    text: tab.home.spendableLine
                    color: PaletteColors.muted
                    font.pixelSize: Theme.footnote
                    // Two long amounts take two lines; an amount itself is never broken.
                    wrapMode: Text.WordWrap
                    Layout.fillWidth: true
                }

                RowLayout {
                    Layout.fillWidth: true
                    Layout.topMargin: 6
                    spacing: 10
                    ProminentButton {
                        objectName: "receiveButton"
                        text: qsTr("Receive")
                        symbol: "arrow.down.left"
                        tint: PaletteColors.accent
                        leftPadding: 10
                        rightPadding: 10
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        onClicked: tab.home.sheet = "receive"
                    }
                    ProminentButton {
                        objectName: "sendButton"
                        text: qsTr("Send")
                        symbol: "arrow.up.right"
                        tint: Qt.rgba(0.24, 0.16, 0.44, 1)
                        leftPadding: 10
                        rightPadding: 10
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        onClicked: tab.home.sheet = "send"
                    }
                }
            }
        }

        Card {
            objectName: "networkCard"
            Layout.fillWidth: true
            implicitHeight: network.implicitHeight + 32
            radius: 18

            ColumnLayout {
                id: network
                anchors { left: parent.left; right: parent.right; top: parent.top; margins: 16 }
                spacing: 6

                Label { text: qsTr("Network"); color: "white"; font.pixelSize: Theme.headline; font.weight: Font.DemiBold }
                InfoRow { objectName: "tipRow"; label: qsTr("Tip"); value: tab.home.tipText }
                InfoRow { objectName: "scannedRow"; label: qsTr("Scanned to"); value: tab.home.scannedText }
                InfoRow { label: qsTr("Fee"); value: qsTr("0.001 QUILM · burned while subsidy lasts") }
                Label {
                    objectName: "status"
                    text: tab.home.status
                    color: PaletteColors.muted
                    font.pixelSize: Theme.caption
                    wrapMode: Text.WrapAtWordBoundaryOrAnywhere
                    Layout.fillWidth: true
                }
                Label {
                    objectName: "err"
                    visible: tab.home.hasErr
                    text: tab.home.err
                    color: Theme.red
                    font.pixelSize: Theme.caption
                    wrapMode: Text.WrapAtWordBoundaryOrAnywhere
                    Layout.fillWidth: true
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            Label { text: qsTr("Recent"); color: "white"; font.pixelSize: Theme.headline; font.weight: Font.DemiBold }
            Item { Layout.fillWidth: true }
            PlainButton {
                objectName: "seeAll"
                text: qsTr("See all")
                tint: PaletteColors.muted
                font.pixelSize: Theme.caption
                // The title, not the touch area, lines up with the card's edge.
                Layout.rightMargin: -rightPadding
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
