import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QUILM

// The home screen: three tabs over the screen's model, and at most one sheet on top.
Item {
    id: root

    // The open wallet, as the root flow holds it; `wiped` fires after the wallet was removed.
    property var wallet
    signal wiped()
    property alias model: homeModel

    HomeViewModel {
        id: homeModel
        wallet: root.wallet
        onWiped: root.wiped()
    }

    Rectangle {
        anchors.fill: parent
        color: PaletteColors.background
    }

    StackLayout {
        id: tabs
        anchors { left: parent.left; right: parent.right; top: parent.top; bottom: tabBar.top }
        currentIndex: homeModel.tab
        onCurrentIndexChanged: tabShield.changed()

        TabScroll { WalletTab { width: parent.width; home: homeModel } }
        TabScroll { ActivityTab { width: parent.width; home: homeModel } }
        TabScroll { SettingsTab { width: parent.width; home: homeModel } }
    }

    // Another tab's content appears at once under the finger ("☰", "See all"); the tab bar
    // itself stays where it is.
    TapShield {
        id: tabShield
        objectName: "tabInputShield"
        anchors.fill: tabs
    }

    TabBar {
        id: tabBar
        objectName: "tabBar"
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        background: Rectangle {
            color: Theme.tabBar
            Rectangle { width: parent.width; height: 1; color: Theme.separator }
        }
        onCurrentIndexChanged: if (homeModel.tab !== currentIndex) homeModel.tab = currentIndex

        Repeater {
            model: [
                { title: qsTr("Wallet"), symbol: "wallet.pass" },
                { title: qsTr("Activity"), symbol: "list.bullet" },
                { title: qsTr("Settings"), symbol: "gearshape" },
            ]
            TabButton {
                id: tabItem
                required property var modelData
                required property int index
                objectName: "tab_" + modelData.symbol
                text: modelData.title
                implicitHeight: Theme.touchTarget + 8
                readonly property color itemColor: tabBar.currentIndex === index ? PaletteColors.highlight
                                                                                 : PaletteColors.muted
                contentItem: Column {
                    spacing: 2
                    topPadding: 5
                    Symbol {
                        name: tabItem.modelData.symbol
                        color: tabItem.itemColor
                        size: 24
                        anchors.horizontalCenter: parent.horizontalCenter
                    }
                    Label {
                        text: tabItem.text
                        font.pixelSize: Theme.tabItem
                        font.weight: Font.Medium
                        color: tabItem.itemColor
                        anchors.horizontalCenter: parent.horizontalCenter
                    }
                }
                background: Item {}
            }
        }
    }

    // The tab bar follows the model, which other views change too ("☰", "See all").
    Connections {
        target: homeModel
        function onChanged() {
            if (tabBar.currentIndex !== homeModel.tab)
                tabBar.currentIndex = homeModel.tab
            sheetPopup.follow(homeModel.sheet)
        }
    }

    // The one sheet: full height but for a strip of the dimmed screen above it, closed by its own
    // Close button, by a drag or flick down, by Escape or by the Back key (SheetDrag). It slides up
    // from the bottom edge over the dimmed screen and back down when it closes, as the phone's
    // own sheets do.
    Popup {
        id: sheetPopup
        objectName: "sheet"
        parent: Overlay.overlay
        width: parent ? parent.width : 0
        height: parent ? parent.height - Theme.sheetGap : 0
        padding: 0
        modal: true
        closePolicy: Popup.NoAutoClose
        // The sheet's own frame draws it, rounded at the top (SheetFrame).
        background: Item {}

        property string shown: ""
        // Sliding in or out: no tap reaches the sheet or the screen below until it rests.
        readonly property bool moving: visible && !opened

        Overlay.modal: Rectangle {
            // Lighter as the sheet is dragged down.
            color: Qt.rgba(0, 0, 0, 0.45 * (1 - sheetDrag.offset / Math.max(1, sheetPopup.height)))
            Behavior on opacity { NumberAnimation { duration: sheetPopup.slideDuration } }
        }

        readonly property int slideDuration: 300
        enter: Transition {
            NumberAnimation {
                property: "y"
                from: sheetPopup.parent ? sheetPopup.parent.height : 0
                to: Theme.sheetGap
                duration: sheetPopup.slideDuration
                easing.type: Easing.OutCubic
            }
        }
        exit: Transition {
            NumberAnimation {
                // From wherever it is: at rest, or where a drag let go of it.
                property: "y"
                to: sheetPopup.parent ? sheetPopup.parent.height : 0
                duration: sheetPopup.slideDuration
                easing.type: Easing.InOutCubic
            }
        }

        function follow(id) {
            if (id === shown)
                return
            shown = id
            if (id === "") {
                // The content stays while the sheet slides away, and goes once it is closed.
                if (visible)
                    close()
                else
                    sheetContent.source = ""
                return
            }
            // Each sheet is made afresh when it is presented: its own state starts over.
            if (id === "receive")
                sheetContent.setSource("ReceiveSheet.qml")
            else if (id === "send")
                sheetContent.setSource("SendSheet.qml", { home: homeModel })
            else
                sheetContent.setSource("SecretSheet.qml", { home: homeModel, sheetId: id })
            open()
        }

        // Should anything close the sheet itself, the model hears of it as the sheet starts to go.
        onAboutToHide: {
            if (shown !== "")
                homeModel.sheet = ""
        }
        onClosed: {
            if (shown === "")
                sheetContent.source = ""
        }

        contentItem: SheetDrag {
            id: sheetDrag
            objectName: "sheetDrag"
            sheet: sheetPopup
            restY: Theme.sheetGap
            onDismissed: homeModel.sheet = ""

            Loader {
                id: sheetContent
                anchors.fill: parent
                onLoaded: {
                    if (sheetPopup.shown === "receive") {
                        item.address = Qt.binding(() => homeModel.address)
                        item.closeRequested.connect(() => { homeModel.sheet = "" })
                    }
                }
            }
        }
    }

    // Over the sheet and the screen while the sheet slides, and until what it uncovered or brought
    // has rested: the second tap of a double tap on a button that opens a sheet (the wallet tab's
    // "Send") or closes one (the sheet's "Send") must not land on what now lies under it.
    TapShield {
        objectName: "sheetInputShield"
        parent: Overlay.overlay
        moving: sheetPopup.moving
    }

    Component.onCompleted: homeModel.initialLoad()
}
