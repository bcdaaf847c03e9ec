import QtQuick
import QtQuick.Controls
import QtTest
import QUILM

// The backup screen: the grid, the copy note and the two-word check that enables the done button.
Item {
    id: host
    width: 400
    height: 1400

    readonly property string phrase: "w1 w2 w3 Four w5 w6 w7 w8 w9 w10 w11 w12 w13 w14 w15 w16 w17 eighteen w19 w20 w21 w22 w23 w24"

    Component {
        id: screenComponent
        BackupView { anchors.fill: parent }
    }

    TestCase {
        name: "BackupView"
        when: windowShown

        function find(item, name) { return findChild(item, name) }

        function test_gridNumbersTheWordsRowByRow() {
            const screen = createTemporaryObject(screenComponent, host)
            screen.model.phrase = host.phrase
            const grid = find(screen, "wordGrid")
            compare(grid.columns, 2)
            compare(grid.words.length, 24)
            compare(grid.words[0], "w1")
            compare(grid.words[23], "w24")
        }

        function test_doneNeedsWordFourAndWordEighteen() {
            const screen = createTemporaryObject(screenComponent, host)
            screen.model.phrase = host.phrase
            const done = find(screen, "doneButton")
            verify(!done.enabled)
            find(screen, "wordAField").text = " four\t"
            verify(!done.enabled)
            find(screen, "wordBField").text = "EIGHTEEN"
            verify(done.enabled)
            find(screen, "wordBField").text = "eigh teen"
            verify(!done.enabled)
        }

        function test_copyShowsTheNoteAndKeepsIt() {
            const screen = createTemporaryObject(screenComponent, host)
            screen.model.phrase = host.phrase
            const note = find(screen, "copiedNote")
            verify(!note.visible)
            mouseClick(find(screen, "copyButton"))
            verify(note.visible)
            mouseClick(find(screen, "copyButton"))
            verify(note.visible)
        }
    }
}
