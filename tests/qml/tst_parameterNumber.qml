import QtQuick
import QtTest
import Tesk
import "Find.js" as Find

// The shared number control: what a commit keeps, typing with its clamp on focus loss, the
// scrub drag with its dead zone, the step buttons and the slider, each inside one gesture.
Item {
    id: root
    width: 400
    height: 300

    Component {
        id: numberComponent

        ParameterNumber {
            id: number

            property var reports: []

            x: 20
            y: 20
            width: 200
            onValueModified: {
                reports = reports.concat([value])
                inputValue = value
            }
        }
    }

    Item {
        id: elsewhere
        focus: false
        activeFocusOnTab: false
    }

    TestCase {
        name: "ParameterNumber"
        when: windowShown

        function init() {
            editor.reset()
        }

        function make(properties) {
            var number = createTemporaryObject(numberComponent, root, properties || {})
            verify(number !== null)
            return number
        }

        function field(number) {
            return Find.child(number, "scrubNumberInput")
        }

        function scrubArea(number) {
            return Find.child(number, "scrubNumberDrag")
        }

        function callNames() {
            return editor.calls.map(function(call) { return call.name })
        }

        function test_aSumKeepsOnlyItsDecimals() {
            var number = make({ step: 0.01, decimals: 2, from: 0, to: 10 })
            number.commit(0.1 + 0.2)
            compare(number.reports.length, 1)
            verify(number.reports[0] === 0.3, String(number.reports[0]))
            verify(number.inputValue === 0.3)
            compare(field(number).text, "0.30")
        }

        function test_commitRoundsAndClamps_data() {
            return [
                { tag: "to the step", step: 5, decimals: 0, input: 12, value: 10 },
                { tag: "above the top", step: 1, decimals: 0, input: 500, value: 100 },
                { tag: "below the bottom", step: 1, decimals: 0, input: -500, value: -100 },
                { tag: "to the decimals", step: 0.001, decimals: 1, input: 1.26, value: 1.3 },
            ]
        }

        function test_commitRoundsAndClamps(data) {
            var number = make({ step: data.step, decimals: data.decimals, from: -100, to: 100, inputValue: 1 })
            number.commit(data.input)
            compare(number.reports, [data.value])
        }

        function test_theSameValueIsReportedOnlyWhenMixed() {
            var number = make({ inputValue: 5 })
            number.commit(5)
            compare(number.reports, [], "nothing changed")
            number.mixed = true
            compare(field(number).text, "—")
            number.commit(5)
            compare(number.reports, [5], "a mixed selection takes its first commit")
            compare(number.value, 5)
        }

        function test_theValueFollowsTheModelAfterACommit() {
            var number = createTemporaryObject(numberComponent, root, {})
            number.valueModified.connect(function() { number.inputValue = 3 })
            number.commit(8)
            compare(number.value, 3, "the model refused and kept its own number")
            number.inputValue = 4
            compare(number.value, 4)
        }

        function test_typingCommitsLiveAndPausesPlayback() {
            var number = make({ from: 0, to: 100, inputValue: 10 })
            mouseClick(scrubArea(number))
            verify(field(number).activeFocus)
            keyClick(Qt.Key_4)
            keyClick(Qt.Key_2)
            compare(number.reports, [4, 42], "the selected text is typed over, each number committed")
            compare(editor.callsOf("pauseForPropertyEdit").length, 2)
            keyClick(Qt.Key_Return)
            verify(!field(number).activeFocus)
            compare(number.reports, [4, 42], "finishing the same number reports nothing more")
            compare(editor.callsOf("beginClipTransform").length, editor.callsOf("endClipTransform").length)
            compare(field(number).text, "42")
        }

        function test_aValueAboveTheTopIsClampedOnFocusLoss() {
            var number = make({ from: 0, to: 100, inputValue: 10 })
            mouseClick(scrubArea(number))
            verify(field(number).activeFocus)
            keyClick(Qt.Key_2)
            keyClick(Qt.Key_5)
            keyClick(Qt.Key_0)
            compare(number.reports, [2, 25], "250 is above the top and waits for the end")
            compare(field(number).text, "250")
            elsewhere.forceActiveFocus()
            compare(number.reports, [2, 25, 100])
            compare(field(number).text, "100")
            var names = callNames()
            compare(names[names.length - 1], "endClipTransform")
            compare(editor.callsOf("beginClipTransform").length, editor.callsOf("endClipTransform").length)
        }

        function test_aShortPressSelectsTheTextForTyping() {
            var number = make({ inputValue: 7 })
            var area = scrubArea(number)
            mousePress(area, 20, 10)
            mouseMove(area, 22, 9, -1, Qt.LeftButton)
            mouseRelease(area, 22, 9)
            compare(number.reports, [], "3 px stays inside the dead zone")
            verify(field(number).activeFocus)
            compare(field(number).selectedText, "7")
            verify(!number.dragging)
        }

        function test_scrubbingRightAndUp() {
            var number = make({ inputValue: 10, step: 1 })
            var area = scrubArea(number)
            mousePress(area, 20, 14)
            mouseMove(area, 30, 10, -1, Qt.LeftButton)
            verify(number.dragging)
            compare(number.value, 17, "10 px right and 4 px up are 7 steps")
            mouseMove(area, 30, 14, -1, Qt.LeftButton)
            compare(number.value, 15)
            mouseRelease(area, 30, 14)
            verify(!number.dragging)
            verify(!field(number).activeFocus)
            compare(number.reports, [17, 15])
            compare(callNames().filter(function(name) { return name.indexOf("ClipTransform") >= 0 }),
                    ["beginClipTransform", "endClipTransform"])
        }

        function test_stepButtons() {
            var number = make({ inputValue: 1, step: 0.5, decimals: 1, from: 0, to: 2 })
            mouseClick(Find.child(number, "scrubNumberUp"))
            compare(number.reports, [1.5])
            mouseClick(Find.child(number, "scrubNumberDown"))
            mouseClick(Find.child(number, "scrubNumberDown"))
            compare(number.reports, [1.5, 1, 0.5])
            compare(callNames(), ["beginClipTransform", "endClipTransform", "beginClipTransform", "endClipTransform",
                                  "beginClipTransform", "endClipTransform"])
        }

        function test_theSliderDragIsOneGesture() {
            var number = make({ inputValue: 0, from: 0, to: 100, showStepper: false })
            var slider = Find.child(number, "boundedNumberSlider")
            mousePress(slider, 3, slider.height / 2)
            mouseMove(slider, slider.width / 2, slider.height / 2, -1, Qt.LeftButton)
            mouseRelease(slider, slider.width / 2, slider.height / 2)
            verify(number.reports.length > 0)
            var last = number.reports[number.reports.length - 1]
            verify(last > 30 && last < 70, String(last))
            compare(callNames(), ["beginClipTransform", "endClipTransform"])
        }

        function test_layoutWithoutSlider() {
            var number = make({ showSlider: false, inputName: "opacityInput" })
            compare(number.fieldOffset, 0)
            verify(!Find.child(number, "boundedNumberSlider").visible)
            verify(Find.child(number, "opacityInput") !== null)
            compare(make({}).fieldOffset, 200 * 0.62 + 6)
        }
    }
}
