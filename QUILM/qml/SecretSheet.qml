import QtQuick
import QUILM

// The home screen's recovery-phrase sheet ("seed") or view-key sheet ("view"): a SecretView
// with that secret's title, warning and gate, its text asked of the home screen's wallet.
SecretView {
    id: sheet

    // The home screen (HomeViewModel) and the sheet's id.
    property var home: null
    property string sheetId: "seed"

    readonly property bool isSeed: sheetId === "seed"

    title: isSeed ? qsTr("Recovery phrase") : qsTr("View key")
    warn: isSeed ? qsTr("On paper. These 24 words are the wallet.")
                 : qsTr("Reads amounts and memos. Cannot spend.")
    gated: isSeed
    onCloseRequested: if (home) home.sheet = ""

    Component.onCompleted: model.fetchFrom(home, sheetId)
}
