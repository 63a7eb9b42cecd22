import QtQuick
import QtTest
import Tesk
import "Find.js" as Find

// The inspector's one number control: what a commit keeps, a typing session (live commits, the
// clamp on focus loss, Escape, refused text, shown tenths) as one gesture, the scrub drag with
// its dead zone and commit-on-release, the step buttons and the slider, and the rows bound to a
// clip or text key with their unit, keyframe button and help hint.
Item {
    id: root
    width: 420
    height: 400

    Component {
        id: panelComponent

        InspectorPanel {
            width: 360
            height: 380
        }
    }

    Component {
        id: numberComponent

        NumberControl {
            property var reports: []
            // Whether the model takes what is sent (and so every selected clip holds it).
            property bool accepts: true

            x: 20
            y: 20
            width: 200
            onValueModified: {
                reports = reports.concat([value])
                if (accepts) {
                    inputValue = value
                    mixed = false
                }
            }
        }
    }

    Component {
        id: rowComponent

        NumberControl {
            width: 340
        }
    }

    Item {
        id: elsewhere
        focus: false
        activeFocusOnTab: false
    }

    TestCase {
        name: "NumberControl"
        when: windowShown

        function init() {
            editor.reset()
            editor.canAddClipKeyframe = false
            editor.clipTransform = {}
            editor.textStyle = { available: false, canKeyframe: false }
        }

        function make(properties) {
            var number = createTemporaryObject(numberComponent, root, properties || {})
            verify(number !== null)
            return number
        }

        function panel() {
            var made = createTemporaryObject(panelComponent, root)
            verify(made !== null)
            return made
        }

        function row(host, properties) {
            var made = createTemporaryObject(rowComponent, host, Object.assign({ host: host }, properties))
            verify(made !== null)
            return made
        }

        function field(number) {
            return Find.child(number, number.inputName)
        }

        function scrubArea(number) {
            return Find.child(number, "scrubNumberDrag")
        }

        function callNames() {
            return editor.calls.map(function(call) { return call.name })
        }

        function gestureCalls() {
            return callNames().filter(function(name) { return name.indexOf("ClipTransform") >= 0 })
        }

        function test_aCommitKeeps_data() {
            return [
                { tag: "the step", step: 5, decimals: 0, input: 12, value: 10, shown: "10" },
                { tag: "the top", step: 1, decimals: 0, input: 500, value: 100, shown: "100" },
                { tag: "the bottom", step: 1, decimals: 0, input: -500, value: -100, shown: "-100" },
                { tag: "the decimals", step: 0.001, decimals: 1, input: 1.26, value: 1.3, shown: "1.3" },
                { tag: "a sum without its noise", step: 0.01, decimals: 2, input: 0.1 + 0.2, value: 0.3,
                  shown: "0.30" },
                { tag: "tenths shown whole", step: 1, decimals: 0, unitPlaces: 1, input: 31.4, value: 31,
                  shown: "3.1" },
            ]
        }

        function test_aCommitKeeps(data) {
            var number = make({ step: data.step, decimals: data.decimals, unitPlaces: data.unitPlaces || 0,
                                from: -100, to: 100, inputValue: 1 })
            number.commit(data.input)
            compare(number.reports.length, 1)
            verify(number.reports[0] === data.value, String(number.reports[0]))
            compare(field(number).text, data.shown)
        }

        function test_shownText_data() {
            return [
                { tag: "the kept decimals", properties: { inputValue: 2.6 }, shown: "3" },
                { tag: "no minus before a zero", properties: { inputValue: -0.3 }, shown: "0" },
                { tag: "tenths", properties: { inputValue: 25, unitPlaces: 1 }, shown: "2.5" },
                { tag: "hundredths of tenths", properties: { inputValue: 25, unitPlaces: 1, decimals: 1 },
                  shown: "2.50" },
                { tag: "a mixed selection", properties: { inputValue: 25, mixed: true }, shown: "—" },
            ]
        }

        function test_shownText(data) {
            compare(field(make(data.properties)).text, data.shown)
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
            var number = make({ accepts: false, inputValue: 3 })
            number.commit(8)
            compare(number.reports, [8])
            compare(number.value, 3, "the model refused and kept its own number")
            number.inputValue = 4
            compare(number.value, 4)
        }

        // One typing session from a focused field whose text is selected: the numbers sent,
        // the text left in the field, and the session as one gesture (none on release).
        function test_typing_data() {
            return [
                { tag: "live, then Enter", keys: "42", end: "enter", reports: [4, 42], shown: "42", pauses: 2 },
                { tag: "above the top, clamped on focus loss", keys: "250", end: "blur", reports: [2, 25, 100],
                  shown: "100", pauses: 3 },
                { tag: "not a number is refused", keys: "ab", end: "enter", reports: [], shown: "10", pauses: 0 },
                { tag: "Escape takes back what was sent", keys: "42", end: "escape", reports: [4, 42, 10],
                  shown: "10", pauses: 2 },
                { tag: "Escape after refused text", keys: "ab", end: "escape", reports: [], shown: "10",
                  pauses: 0 },
                { tag: "a mixed field cannot be given its values back", mixed: true, keys: "5", end: "escape",
                  reports: [5], shown: "5", pauses: 1 },
                { tag: "tenths take one decimal", unitPlaces: 1, inputValue: 25, keys: "3.14", end: "enter",
                  reports: [30, 31], shown: "3.1", pauses: 3 },
                { tag: "on release: once at the end", commitOnRelease: true, keys: "42", end: "enter",
                  reports: [42], shown: "42", pauses: 0 },
                { tag: "on release: Escape sends nothing", commitOnRelease: true, keys: "42", end: "escape",
                  reports: [], shown: "10", pauses: 0 },
            ]
        }

        function test_typing(data) {
            var number = make({ from: 0, to: 100, unitPlaces: data.unitPlaces || 0,
                                inputValue: data.inputValue === undefined ? 10 : data.inputValue,
                                mixed: data.mixed === true, commitOnRelease: data.commitOnRelease === true })
            var input = field(number)
            input.forceActiveFocus()
            input.selectAll()
            verify(input.activeFocus)
            for (var i = 0; i < data.keys.length; ++i)
                keyClick(data.keys[i])
            if (data.end === "enter")
                keyClick(Qt.Key_Return)
            else if (data.end === "escape")
                keyClick(Qt.Key_Escape)
            else
                elsewhere.forceActiveFocus()
            verify(!input.activeFocus)
            compare(number.reports, data.reports)
            compare(input.text, data.shown)
            compare(editor.callsOf("pauseForPropertyEdit").length, data.pauses)
            compare(gestureCalls(), data.commitOnRelease ? [] : ["beginClipTransform", "endClipTransform"],
                    "the whole session is one undo step")
            verify(!number.adjusting)
        }

        function test_scrubbing_data() {
            return [
                { tag: "right and up", properties: { inputValue: 10 }, moves: [[30, 10], [30, 14]],
                  values: [17, 15], reports: [17, 15] },
                { tag: "by the step", properties: { inputValue: 1, step: 0.5, decimals: 1 }, moves: [[30, 14]],
                  values: [3.5], reports: [3.5] },
                { tag: "held within the bounds", properties: { inputValue: 10, to: 12 }, moves: [[60, 14]],
                  values: [12], reports: [12] },
                { tag: "on release: there and back", properties: { inputValue: 10, commitOnRelease: true },
                  moves: [[28, 14], [20, 14]], values: [14, 10], reports: [] },
                { tag: "on release: ending away", properties: { inputValue: 10, commitOnRelease: true },
                  moves: [[28, 14]], values: [14], reports: [14] },
                { tag: "on release: cancelled", properties: { inputValue: 10, commitOnRelease: true },
                  moves: [[28, 14]], values: [14], cancel: true, reports: [] },
            ]
        }

        function test_scrubbing(data) {
            var number = make(Object.assign({ accepts: !data.properties.commitOnRelease }, data.properties))
            var area = scrubArea(number)
            mousePress(area, 20, 14)
            for (var i = 0; i < data.moves.length; ++i) {
                mouseMove(area, data.moves[i][0], data.moves[i][1], -1, Qt.LeftButton)
                verify(number.dragging)
                compare(number.value, data.values[i], "after move " + i)
            }
            if (data.properties.commitOnRelease)
                compare(number.reports, [], "nothing is sent while dragging")
            if (data.cancel)
                number.finish(false)
            var last = data.moves[data.moves.length - 1]
            mouseRelease(area, last[0], last[1])
            verify(!number.dragging)
            verify(!field(number).activeFocus, "a drag is no click")
            compare(number.reports, data.reports)
            if (data.properties.commitOnRelease) {
                compare(number.value, 10, "the shown value follows the model again")
                compare(gestureCalls(), [], "no edit gesture")
            } else {
                compare(gestureCalls(), ["beginClipTransform", "endClipTransform"])
            }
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
            verify(!area.enabled, "a focused field takes no scrub")
        }

        function test_stepButtons() {
            var number = make({ inputValue: 1, step: 0.5, decimals: 1, from: 0, to: 2 })
            mouseClick(Find.child(number, "scrubNumberUp"))
            compare(number.reports, [1.5])
            mouseClick(Find.child(number, "scrubNumberDown"))
            mouseClick(Find.child(number, "scrubNumberDown"))
            compare(number.reports, [1.5, 1, 0.5])
            compare(gestureCalls(), ["beginClipTransform", "endClipTransform", "beginClipTransform",
                                     "endClipTransform", "beginClipTransform", "endClipTransform"])
            number.inputValue = 2
            mouseClick(Find.child(number, "scrubNumberUp"))
            compare(number.reports, [1.5, 1, 0.5], "nothing above the top")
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
            compare(gestureCalls(), ["beginClipTransform", "endClipTransform"])
        }

        function test_layout() {
            var bare = make({ showSlider: false, showStepper: false, inputName: "opacityInput" })
            compare(bare.fieldOffset, 0)
            verify(!Find.child(bare, "boundedNumberSlider").visible)
            tryCompare(field(bare), "width", 200, 60000, "without slider and steps the field takes the width")
            verify(!Find.child(bare, "scrubNumberUp").visible)
            var full = make({})
            tryCompare(full, "fieldOffset", 200 * 0.62 + 6, 60000)
            compare(field(full).x + field(full).width, 200 - 17, "the steps sit right of the field")
            compare(full.implicitHeight, 28)
            verify(Find.child(full, "help-") === null, "a bare number leaves its hint to the page")
        }

        // A row bound to a key reads it, writes one-key patches through its route and names
        // itself and its keyframe button after the key; a bound it is not given is its key's in the
        // settings schema, times its factor (the text spacing's 100 shown as 10000).
        function test_boundRows_data() {
            return [
                { tag: "clip", source: "clip", key: "blendOpacity", values: { blendOpacity: 50, mixed: [] },
                  name: "effectNumber-blendOpacity", shown: "50", from: 0, to: 100, unit: "%", commit: 63,
                  call: "setClipTransform", sent: { blendOpacity: 63 }, group: "blendOpacity" },
                { tag: "clip, missing key", source: "clip", key: "strokeSize", values: { mixed: [] },
                  properties: { defaultValue: 12, to: 400 }, name: "effectNumber-strokeSize", shown: "12",
                  from: 0, to: 400, unit: "", commit: 20, call: "setClipTransform", sent: { strokeSize: 20 },
                  group: "strokeSize" },
                { tag: "clip, mixed", source: "clip", key: "shadowAngle", values: { shadowAngle: 5,
                  mixed: ["shadowAngle"] }, properties: { from: -360, to: 360 }, name: "effectNumber-shadowAngle",
                  shown: "—", from: -360, to: 360, unit: "°", commit: 5, call: "setClipTransform",
                  sent: { shadowAngle: 5 }, group: "shadowAngle" },
                { tag: "text, shown times its factor", source: "text", key: "textSpacing",
                  values: { textSpacing: 0.25, mixed: [] }, properties: { factor: 100, from: -100 },
                  name: "textNumber-textSpacing", shown: "25", from: -100, to: 10000, unit: "", commit: 40,
                  call: "setTextProperties", sent: { textSpacing: 0.4 }, group: "text:textSpacing" },
                { tag: "text opacity has no unit", source: "text", key: "textOpacity",
                  values: { textOpacity: 80, mixed: [] }, name: "textNumber-textOpacity", shown: "80", from: 0,
                  to: 100, unit: "", commit: 81, call: "setTextProperties", sent: { textOpacity: 81 },
                  group: "text:textOpacity" },
            ]
        }

        function test_boundRows(data) {
            var host = panel()
            if (data.source === "clip")
                editor.clipTransform = data.values
            else
                editor.textStyle = data.values
            var number = row(host, Object.assign({ source: data.source, label: "标签", propertyKey: data.key },
                                                 data.properties || {}))
            compare(number.objectName, data.name)
            compare(field(number).text, data.shown)
            compare(number.from, data.from)
            compare(number.to, data.to)
            compare(number.unit, data.unit)
            verify(Find.child(number, data.group + "KeyButton") !== null, "keyed by its group")
            verify(Find.child(number, "help-" + data.key) !== null)
            number.commit(data.commit)
            compare(editor.callsOf(data.call).map(function(call) { return call.args[0] }), [data.sent])
        }

        function test_aRowDragIsOneGestureWithOneValuePerMove() {
            var host = panel()
            editor.clipTransform = { blendOpacity: 50, mixed: [] }
            var number = row(host, { source: "clip", label: "不透明度", propertyKey: "blendOpacity" })
            var area = scrubArea(number)
            mousePress(area, 10, 14)
            mouseMove(area, 20, 8, -1, Qt.LeftButton)
            mouseMove(area, 24, 8, -1, Qt.LeftButton)
            mouseMove(area, 30, 8, -1, Qt.LeftButton)
            mouseRelease(area, 30, 8)
            compare(callNames().filter(function(name) { return name.indexOf("resources.") !== 0 }),
                    ["beginClipTransform", "setClipTransform", "setClipTransform", "setClipTransform",
                     "endClipTransform"])
            compare(editor.callsOf("setClipTransform").map(function(call) { return call.args[0].blendOpacity }),
                    [58, 60, 63], "10 px right and 6 px up add 8 units")
            compare(number.value, 50, "the model kept its value, so the row shows it again")
        }

        function test_theKeyframeButton_data() {
            return [
                { tag: "clip", source: "clip", key: "blendOpacity", group: "blendOpacity",
                  toggle: "toggleClipKeyframes", keyedAt: "clipKeyframeAt" },
                { tag: "text", source: "text", key: "textSpacing", group: "text:textSpacing",
                  toggle: "toggleTextKeyframes", keyedAt: "textKeyframeAt" },
                { tag: "an owner's group", source: "", key: "", keyframeGroup: "opacity", group: "opacity",
                  toggle: "toggleClipKeyframes", keyedAt: "clipKeyframeAt" },
            ]
        }

        function test_theKeyframeButton(data) {
            var host = panel()
            editor.canAddClipKeyframe = true
            editor.clipTransform = { blendOpacity: 50, opacity: 80, mixed: [] }
            editor.textStyle = { available: true, canKeyframe: true, textSpacing: 0.1, mixed: [] }
            var properties = { source: data.source, propertyKey: data.key }
            if (data.keyframeGroup)
                properties.keyframeGroup = data.keyframeGroup
            var plain = row(host, properties)
            compare(Find.child(plain, data.group + "KeyButton").text, "◇")
            editor.answer(data.keyedAt, [data.group])
            var number = row(host, properties)
            var button = Find.child(number, data.group + "KeyButton")
            verify(button !== null && button.visible && button.enabled)
            compare(button.text, "◆", "keyed at the playhead")
            mouseClick(button)
            compare(editor.callsOf(data.toggle).map(function(call) { return call.args }), [[data.group]])

            number.animation = false
            verify(Find.child(number, data.group + "KeyButton") === null, "a row without animation has none")
        }
    }
}
