import QtQuick
import QtTest

// The fake `editor` of every Quick test holds only what the real controller has: a member the
// controller lacks, or one with another argument count, would let a test pass against an
// interface that fails in the program.
TestCase {
    name: "FakeEditor"

    // The fake's own test machinery, which the interface never reaches.
    readonly property var machinery: [
        "calls", "answers", "resting", "reset", "record", "script", "callsOf", "answer", "answerOr", "agentResting",
        "toggled", "toggledText", "clipHits", "markerDescriptions", "pointerSnapStep", "textFrames",
        "liftedMain", "recordingWindowAppearance", "resourceCatalogue", "resourceImports", "resourceStates",
        "resourceMedia", "musicMoods", "publishMessages"
    ]

    QtObject {
        id: strayStandIn

        property bool editing: true
        property int noSuchState: 0
        signal changed
        signal noSuchSignal
        signal error(string message, int code)
        function undo() { }
        function seekTimeline(position, exact) { }
        function noSuchCall() { }
        readonly property QtObject exportJob: QtObject {
            property bool running: false
            property bool noSuchFlag: false
        }
    }

    function test_fakeHoldsOnlyControllerMembers() {
        compare(controllerMembers.missing(editor, machinery), [])
    }

    // The check itself: each kind of stray member is named, and matching ones are not.
    function test_strayMembersAreNamed() {
        compare(controllerMembers.missing(strayStandIn, []).sort(), [
            "function noSuchCall",
            "function seekTimeline takes 1 arguments, not 2",
            "property exportJob.noSuchFlag",
            "property noSuchState",
            "signal error takes 1 arguments, not 2",
            "signal noSuchSignal"
        ])
    }
}
