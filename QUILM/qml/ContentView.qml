import QtQuick
import QtQuick.Controls
import QUILM

// The root view: the background behind everything and the one screen that the root's state picks.
Item {
    id: root

    property alias model: content

    ContentViewModel {
        id: content
    }

    Rectangle {
        anchors.fill: parent
        color: PaletteColors.background
    }

    Loader {
        id: screen
        objectName: "screen"
        anchors.fill: parent
        sourceComponent: content.screen === ContentViewModel.Home ? homeScreen
                       : content.screen === ContentViewModel.Backup ? backupScreen
                       : onboardScreen
    }

    // A new screen appears at once under the finger that chose it ("I have the words",
    // "Restore", "Remove wallet from this phone").
    TapShield {
        id: screenShield
        objectName: "screenInputShield"
        property int shown: content.screen
        onShownChanged: changed()
    }

    // A screen is made anew each time it is chosen, so its own fields start from their initial
    // values (onboarding after a wipe, for one).
    Component {
        id: onboardScreen
        OnboardView { root: content }
    }
    Component {
        id: backupScreen
        BackupView { root: content }
    }
    Component {
        id: homeScreen
        HomeView {
            wallet: content.wallet
            onWiped: content.forgetWallet()
        }
    }

    Component.onCompleted: content.openExistingWallet()
}
