import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QUILM

// The Activity tab: every movement of the last successful sync.
ColumnLayout {
    id: tab
    property var home

    spacing: 12

    Item { Layout.preferredHeight: 8 }
    Label { text: qsTr("Activity"); color: PaletteColors.muted; font.pixelSize: Theme.caption; Layout.leftMargin: 20 }
    Label { text: qsTr("Movements"); color: "white"; font.pixelSize: Theme.largeTitle; font.bold: true; Layout.leftMargin: 20 }
    Label {
        text: qsTr("Heights come from the node this phone trusts.")
        color: PaletteColors.muted
        font.pixelSize: Theme.footnote
        wrapMode: Text.Wrap
        Layout.fillWidth: true
        Layout.leftMargin: 20
        Layout.rightMargin: 20
    }
    ActivityList {
        objectName: "activityList"
        rows: tab.home ? tab.home.history : []
        Layout.fillWidth: true
        Layout.leftMargin: 20
        Layout.rightMargin: 20
        Layout.bottomMargin: 20
    }
}
