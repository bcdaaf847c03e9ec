import QtQuick
import QtQuick.Controls
import QtTest
import QUILM

// The onboarding screen driven through its controls, against the real root and library.
Item {
    id: host
    width: 400
    height: 900

    property ContentViewModel content

    Component {
        id: rootComponent
        ContentViewModel {}
    }
    Component {
        id: screenComponent
        OnboardView { anchors.fill: parent; root: host.content }
    }

    TestCase {
        name: "OnboardView"
        when: windowShown

        function find(item, name) { return findChild(item, name) }

        function init() { host.content = createTemporaryObject(rootComponent, host) }

        function test_restoreFieldsToggleAndKeepTheirText() {
            const screen = createTemporaryObject(screenComponent, host)
            const words = find(screen, "wordsField")
            verify(!words.visible)
            mouseClick(find(screen, "restoreToggle"))
            verify(words.visible)
            words.text = "  abandon ability\n"
            mouseClick(find(screen, "restoreToggle"))
            verify(!words.visible)
            mouseClick(find(screen, "restoreToggle"))
            compare(words.text, "  abandon ability\n")
            compare(screen.model.words, "  abandon ability\n")
            compare(find(screen, "heightField").text, "0")
        }

        function test_refusedRestoreShowsTheLibraryTextAndKeepsTheFields() {
            const screen = createTemporaryObject(screenComponent, host)
            mouseClick(find(screen, "restoreToggle"))
            find(screen, "wordsField").text = "not a phrase"
            find(screen, "heightField").text = "+12"
            mouseClick(find(screen, "restoreButton"))
            verify(host.content.hasErr)
            verify(host.content.err.length > 0)
            compare(host.content.screen, ContentViewModel.Onboard)
            const error = find(screen, "errorText")
            verify(error.visible)
            compare(error.text, host.content.err)
            compare(find(screen, "wordsField").text, "not a phrase")
            compare(find(screen, "heightField").text, "+12")
        }

        function test_createLeadsToTheBackupOfTheNewPhrase() {
            const screen = createTemporaryObject(screenComponent, host)
            mouseClick(find(screen, "createButton"))
            tryCompare(host.content, "screen", ContentViewModel.Backup, 30000)
            compare(host.content.phrase.split(" ").length, 24)
            verify(!host.content.hasErr)
        }
    }
}
