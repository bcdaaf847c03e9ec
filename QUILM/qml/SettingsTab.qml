import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QUILM

// The settings tab: the secret sheets, rescan, the trusted node, the privacy warning, removal.
ColumnLayout {
    id: tab
    property var home

    spacing: 10

    component Caption: Label {
        color: PaletteColors.muted
        font.pixelSize: Theme.caption
        wrapMode: Text.Wrap
        Layout.fillWidth: true
    }

    Item { Layout.preferredHeight: 10 }
    Caption { text: qsTr("Settings"); Layout.leftMargin: 20 }
    Label { text: qsTr("Wallet"); color: "white"; font.pixelSize: Theme.largeTitle; font.bold: true; Layout.leftMargin: 20 }

    SettingsRow {
        objectName: "seedRow"
        title: qsTr("Recovery phrase")
        subtitle: qsTr("24 words. Anyone who sees them can spend.")
        Layout.fillWidth: true
        Layout.leftMargin: 20
        Layout.rightMargin: 20
        onClicked: tab.home.sheet = "seed"
    }
    SettingsRow {
        objectName: "viewKeyRow"
        title: qsTr("View key")
        subtitle: qsTr("Reads amounts and memos. Cannot spend.")
        Layout.fillWidth: true
        Layout.leftMargin: 20
        Layout.rightMargin: 20
        onClicked: tab.home.sheet = "view"
    }
    SettingsRow {
        objectName: "rescanRow"
        title: qsTr("Rescan from birth height")
        subtitle: tab.home.rescanDetail
        Layout.fillWidth: true
        Layout.leftMargin: 20
        Layout.rightMargin: 20
        onClicked: tab.home.rescan()
    }

    Caption { text: qsTr("Trusted node"); Layout.topMargin: 8; Layout.leftMargin: 20 }
    RoundedField {
        objectName: "nodeField"
        placeholderText: qsTr("node")
        text: tab.home.node
        // Stored as typed, on every edit.
        onTextEdited: tab.home.node = text
        inputMethodHints: Qt.ImhNoAutoUppercase
        Layout.fillWidth: true
        Layout.leftMargin: 20
        Layout.rightMargin: 20
    }
    Caption { objectName: "tipLine"; text: tab.home.tipLine; Layout.leftMargin: 20; Layout.rightMargin: 20 }
    Caption {
        objectName: "privacyWarning"
        text: tab.home.privacyWarning
        font.pixelSize: Theme.caption2
        Layout.topMargin: 8
        Layout.bottomMargin: 8
        Layout.leftMargin: 20
        Layout.rightMargin: 20
    }
    PlainButton {
        objectName: "removeButton"
        text: qsTr("Remove wallet from this phone")
        destructive: true
        alignment: Qt.AlignLeft
        // The title, not the touch area, lines up with the texts above.
        Layout.leftMargin: 20 - leftPadding
        Layout.maximumWidth: tab.width - 40 + 2 * leftPadding
        onClicked: tab.home.removeWallet()
    }
    Caption {
        text: qsTr("0.7.0 · protocol v8 · not 100% anonymous")
        font.pixelSize: Theme.caption2
        Layout.topMargin: 12
        Layout.leftMargin: 20
        Layout.bottomMargin: 20
    }
}
