import QtQuick
import QtTest
import QUILM

// The receive, send and secret sheets as drawn: their texts, what shows when, and the copies.
Item {
    id: host
    width: 400
    height: 800

    Component { id: receiveComponent; ReceiveSheet { anchors.fill: parent } }
    Component { id: sendComponent; SendSheet { anchors.fill: parent } }
    Component { id: secretComponent; SecretView { anchors.fill: parent } }

    function phrase(n) {
        var words = []
        for (var i = 1; i <= n; ++i)
            words.push("w" + i)
        return words.join(" ")
    }

    TestCase {
        name: "Sheets"
        when: windowShown

        function find(item, name) {
            var found = findChild(item, name)
            verify(found !== null, name)
            return found
        }

        function shown(item) {
            for (var it = item; it; it = it.parent) {
                if (!it.visible)
                    return false
            }
            return true
        }

        function test_receive_shows_the_address_its_code_and_the_copy_button() {
            var address = "qm1" + "ab".repeat(64) + "0123abcd"
            var sheet = createTemporaryObject(receiveComponent, host, { address: address })
            compare(find(sheet, "sheetTitle").text, "Receive")
            compare(find(sheet, "closeButton").text, "Close")
            compare(find(sheet, "hint").text, "Share this address. Receiving works while this device is off.")
            compare(find(sheet, "addressText").text, address)
            verify(find(sheet, "qrCode").available)
            verify(shown(find(sheet, "qrCard")))
            compare(find(sheet, "qrCode").width, 240)
            compare(find(sheet, "copyButton").text, "Copy address")

            var closed = 0
            sheet.closeRequested.connect(function() { closed++ })
            mouseClick(find(sheet, "closeButton"))
            compare(closed, 1)
        }

        function test_receive_before_the_address_is_known_leaves_out_the_code() {
            var sheet = createTemporaryObject(receiveComponent, host, { address: "" })
            verify(!find(sheet, "qrCode").available)
            verify(!shown(find(sheet, "qrCard")))
            compare(find(sheet, "addressText").text, "")
            verify(shown(find(sheet, "copyButton")))
        }

        function test_send_form_texts() {
            var sheet = createTemporaryObject(sendComponent, host)
            compare(find(sheet, "sheetTitle").text, "Send")
            compare(find(sheet, "warning").text,
                    "Wrong address = gone forever. Fee 0.001 QUILM, burned while blocks still pay a subsidy.")
            compare(find(sheet, "toField").placeholderText, "qm1\u2026")
            compare(find(sheet, "amtField").placeholderText, "Amount")
            compare(find(sheet, "memoField").placeholderText, "Memo (optional)")
            compare(find(sheet, "sendButton").text, "Send")
            verify(!find(sheet, "sendButton").enabled)
        }

        function test_the_phrase_hides_behind_show() {
            var sheet = createTemporaryObject(secretComponent, host,
                                              { title: "Recovery phrase", gated: true,
                                                warn: "On paper. These 24 words are the wallet.",
                                                value: host.phrase(24) })
            compare(find(sheet, "sheetTitle").text, "Recovery phrase")
            compare(find(sheet, "warn").text, "On paper. These 24 words are the wallet.")
            verify(shown(find(sheet, "showButton")))
            compare(find(sheet, "showButton").text, "Show")
            verify(!shown(find(sheet, "grid")))
            verify(!shown(find(sheet, "copyButton")))

            mouseClick(find(sheet, "showButton"))
            verify(!shown(find(sheet, "showButton")))
            verify(shown(find(sheet, "grid")))
            verify(!shown(find(sheet, "plainCard")))
            compare(find(sheet, "copyButton").text, "Copy all 24 words")
            verify(!shown(find(sheet, "copiedNote")))

            mouseClick(find(sheet, "copyButton"))
            verify(shown(find(sheet, "copiedNote")))
            compare(find(sheet, "copiedNote").text, "Copied. Clear the clipboard when you have stored them.")
        }

        function test_a_short_secret_shows_as_text_with_copy() {
            var key = "qmview1" + "c".repeat(128)
            var sheet = createTemporaryObject(secretComponent, host,
                                              { title: "View key", gated: false, value: key,
                                                warn: "Reads amounts and memos. Cannot spend." })
            verify(!shown(find(sheet, "showButton")))
            verify(shown(find(sheet, "plainCard")))
            compare(find(sheet, "plainText").text, key)
            compare(find(sheet, "copyButton").text, "Copy")

            var eleven = createTemporaryObject(secretComponent, host, { value: host.phrase(11) })
            compare(find(eleven, "copyButton").text, "Copy")
            var twelve = createTemporaryObject(secretComponent, host, { value: host.phrase(12) })
            compare(find(twelve, "copyButton").text, "Copy all 24 words")
        }
    }
}
