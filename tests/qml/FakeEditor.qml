import QtQuick

// The `editor` context object of the QML tests: the real preferences, plain state a test may
// set, and functions that record their calls and answer what a test has set. Every test file
// gets a fresh one; `reset()` brings it back to its resting state between test cases.
QtObject {
    id: fake

    // Set by the test setup to the real Preferences object.
    property QtObject preferences: null

    property bool editing: true
    property string status: ""
    property string projectName: ""
    property bool taskActive: false
    property real taskProgress: -1

    signal changed
    signal error(string message)
    signal taskCompleted(string message)

    // Every recorded call as { name, args }, oldest first.
    property var calls: []
    // What a recorded function answers, by name; functions without an answer give undefined.
    property var answers: ({})

    readonly property var resting: ({
        editing: true,
        status: "",
        projectName: "",
        taskActive: false,
        taskProgress: -1
    })

    function reset() {
        for (var name in resting)
            fake[name] = resting[name]
        calls = []
        answers = {}
        windowAppearance = recordingWindowAppearance
    }

    function record(name, args) {
        var list = calls.slice()
        list.push({ name: name, args: Array.prototype.slice.call(args) })
        calls = list
        return answers[name]
    }

    function callsOf(name) {
        return calls.filter(function(call) { return call.name === name })
    }

    function answer(name, value) {
        var map = Object.assign({}, answers)
        map[name] = value
        answers = map
    }

    // The native frame layer; a test may put the real one (`nativeWindowAppearance`) here.
    property QtObject windowAppearance: recordingWindowAppearance

    readonly property QtObject recordingWindowAppearance: QtObject {
        signal interactiveMoveChanged(var window, bool moving)

        function attach(window, radius) { return fake.record("windowAppearance.attach", arguments) }
        function setCaptionItems(window, drag, maximize, minimize, close) {
            return fake.record("windowAppearance.setCaptionItems", arguments)
        }
        function setInteractiveTitleItem(window, item) {
            return fake.record("windowAppearance.setInteractiveTitleItem", arguments)
        }
        function setInteractiveMenuItem(window, item) {
            return fake.record("windowAppearance.setInteractiveMenuItem", arguments)
        }
        function startTitleDrag(window, pressPosition) {
            return fake.record("windowAppearance.startTitleDrag", arguments)
        }
        function restoreForDrag(window, pressPosition, globalPosition) {
            return fake.record("windowAppearance.restoreForDrag", arguments)
        }
    }
}
