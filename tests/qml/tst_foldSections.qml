import QtQuick
import QtTest
import Tesk
import "Find.js" as Find
import "InspectorPages.js" as Pages

// Fold sections and keyframe buttons inside the real inspector: each group's prefix leads its
// reset, keyframe and modified mark to the right part of the editor, the open state lives in
// the inspector, and a running clip operation shows in the header of its section.
Item {
    id: root
    width: 500
    height: 900

    InspectorPanel {
        id: inspector
        width: 360
        height: 860
    }

    Component {
        id: sectionComponent

        FoldSection {
            host: inspector
            width: 320
            title: "段落"

            Rectangle {
                implicitWidth: 100
                implicitHeight: 40
            }
        }
    }

    Component {
        id: madeBodyComponent

        FoldSection {
            host: inspector
            width: 320
            title: "段落"
            unfoldedBody: Rectangle {
                objectName: "madeRows"
                implicitWidth: 100
                implicitHeight: 60
            }
        }
    }

    Component {
        id: keyComponent

        KeyButton {
            host: inspector
        }
    }

    TestCase {
        name: "FoldSections"
        when: windowShown

        function init() {
            editor.reset()
            inspector.sectionStates = {}
            inspector.openPage("")
        }

        function section(properties) {
            var made = createTemporaryObject(sectionComponent, root, properties)
            verify(made !== null)
            return made
        }

        function part(made, suffix) {
            var found = Find.child(made, made.group + suffix)
            verify(found !== null, made.group + suffix)
            return found
        }

        function keyButton(made) {
            return Find.child(made, made.group + "KeyButton")
        }

        // Opens the audio page of one audio clip, whose settings the audio groups read.
        function showAudio(settings) {
            editor.audioSettings = settings
            editor.inspectorPages = Pages.rows(Pages.audio)
            editor.selectionInfo = { count: 1, videoCount: 0, audioCount: 1, textCount: 0, volumeSupported: true }
            verify(inspector.audioPage)
        }

        function test_routes_data() {
            return [
                { tag: "text style", group: "text:stroke", reset: ["resetTextProperties", "text:stroke"],
                  key: ["toggleTextKeyframes", "text:stroke"] },
                { tag: "clip audio", group: "audio:basic", reset: ["resetAudioSettings", "basic"],
                  key: ["toggleAudioKeyframes", "basic"] },
                { tag: "speed", group: "regularSpeed", reset: ["resetClipProperties", "regularSpeed"],
                  key: ["toggleClipKeyframes", "regularSpeed"] },
                { tag: "clip", group: "transform", reset: ["resetClipProperties", "transform"],
                  key: ["toggleClipKeyframes", "transform"] },
                { tag: "mask shape", group: "mask:s1:@rect", reset: ["resetClipProperties", "mask:s1:@rect"],
                  key: ["toggleClipKeyframes", "mask:s1:@rect"] },
            ]
        }

        function test_routes(data) {
            editor.textStyle = { available: true, canKeyframe: true }
            editor.canAddClipKeyframe = true
            showAudio({ available: true, canKeyframe: true })
            var made = section({ group: data.group })
            var resets = new Array(0)
            made.resetRequested.connect(function() { resets.push(true) })
            mouseClick(part(made, "SectionReset"))
            compare(resets.length, 1)
            var resetCall = editor.calls.filter(function(call) { return call.name.indexOf("reset") === 0 })
            compare(resetCall.length, 1)
            compare([resetCall[0].name].concat(resetCall[0].args), data.reset)
            var key = keyButton(made)
            verify(key.enabled)
            mouseClick(key)
            var keyCall = editor.callsOf(data.key[0])
            compare(keyCall.length, 1)
            compare(keyCall[0].args, [data.key[1]])
        }

        function test_pageResetGroupsCallNothing_data() {
            return [{ tag: "portrait", group: "portrait" }, { tag: "custom cut-out", group: "customCutout" },
                    { tag: "beauty", group: "beauty" }, { tag: "body", group: "body" }]
        }

        function test_pageResetGroupsCallNothing(data) {
            var made = section({ group: data.group })
            var resets = 0
            made.resetRequested.connect(function() { ++resets })
            mouseClick(part(made, "SectionReset"))
            compare(resets, 1)
            compare(editor.calls.filter(function(call) { return call.name.indexOf("reset") === 0 }).length, 0)
        }

        function test_textTrackingResetsItsTracking() {
            var made = section({ group: "text:tracking" })
            mouseClick(part(made, "SectionReset"))
            compare(editor.callsOf("setTextTracking")[0].args, [{ reset: true }])
        }

        function test_modifiedReadsTheGroupsValues_data() {
            return [
                { tag: "text style", group: "text:stroke", text: { textStrokeSize: 7 } },
                { tag: "clip audio", group: "audio:basic", audio: { volumeDb: 3 } },
                { tag: "speed", group: "regularSpeed", speed: { rate: 2 } },
                { tag: "clip", group: "transform", clip: { x: 12 } },
                { tag: "text tracking", group: "text:tracking", tracking: { mode: 1 } },
            ]
        }

        function test_modifiedReadsTheGroupsValues(data) {
            showAudio({ available: true, canKeyframe: false })
            var made = section({ group: data.group })
            verify(!made.modified)
            verify(!part(made, "Modified").visible)
            // Values of every other family stay at rest: only the group's own map marks it.
            editor.textStyle = data.text || { available: true }
            editor.audioSettings = data.audio || { available: true }
            editor.speedSettings = data.speed || { available: true }
            editor.clipTransform = data.clip || {}
            editor.textTracking = data.tracking || { available: false }
            verify(made.modified)
            verify(part(made, "Modified").visible)
        }

        function test_theAudioPageAloneFeedsAudioGroups() {
            editor.audioSettings = { available: true, canKeyframe: true, volumeDb: 3 }
            editor.inspectorPages = Pages.rows(Pages.video)
            editor.selectionInfo = { count: 1, videoCount: 1, transformSupported: true, videoOnly: true }
            var made = section({ group: "audio:basic" })
            verify(!made.modified)
            verify(!keyButton(made).enabled)
            inspector.openPage("audio")
            verify(made.modified)
            verify(keyButton(made).enabled)
        }

        // The title takes the header's width left by what the section shows; the buttons keep
        // their 24 px and stay inside the header whatever the title's length.
        function test_titleTakesWhatTheButtonsLeave_data() {
            var words = "Video stabilisation of the picture"
            return [
                { tag: "no buttons, long title whole", title: words, actions: false, invert: false, cut: false },
                { tag: "every button, longer title cut", title: words + words + words, actions: true, invert: true, cut: true }
            ]
        }

        function test_titleTakesWhatTheButtonsLeave(data) {
            var made = section({ title: data.title, showActions: data.actions, showInvert: data.invert })
            waitForRendering(made)
            var title = part(made, "SectionTitle")
            compare(title.truncated, data.cut)
            var right = made.mapToItem(null, made.width, 0).x
            var buttons = [made.resetName, "SectionInvert"]
            for (var i = 0; i < buttons.length; ++i) {
                var button = Find.child(made, i === 0 ? buttons[i] : made.group + buttons[i])
                verify(button !== null, buttons[i])
                if (!button.visible)
                    continue
                compare(button.width, 24)
                verify(button.mapToItem(null, button.width, 0).x <= right + 0.5, buttons[i])
                verify(button.mapToItem(null, 0, 0).x >= title.mapToItem(null, title.width, 0).x - 0.5, buttons[i])
            }
        }

        function test_keyGlyph() {
            editor.canAddClipKeyframe = true
            var made = section({ group: "transform" })
            var key = keyButton(made)
            compare(key.text, "◇")
            editor.answer("clipKeyframeAt", ["transform"])
            editor.timelinePosition = 200
            compare(key.text, "◆")
            editor.playing = true
            compare(key.text, "◇", "playback shows no keyframe")
            editor.playing = false
            editor.answer("clipKeyframeAt", ["blend"])
            editor.timelinePosition = 300
            compare(key.text, "◇")
        }

        function test_keyGlyphOfTextAndAudio() {
            editor.textStyle = { available: true, canKeyframe: true }
            showAudio({ available: true, canKeyframe: true })
            var text = createTemporaryObject(keyComponent, root, { group: "text:shadow" })
            var sound = createTemporaryObject(keyComponent, root, { group: "audio:pitch" })
            editor.answer("textKeyframeAt", ["text:shadow"])
            editor.answer("audioKeyframeAt", ["pitch"])
            editor.timelinePosition = 100
            compare(text.text, "◆")
            compare(sound.text, "◆")
            verify(text.textKey && !text.audioKey)
            verify(sound.audioKey && !sound.textKey)
            editor.textStyle = { available: true, canKeyframe: false }
            verify(!text.enabled)
        }

        function test_openStateLivesInTheInspector() {
            var first = section({ group: "mask:s1:@rect" })
            var second = section({ group: "mask:s2:@circle", y: 120 })
            var other = section({ group: "transform", y: 240 })
            verify(!first.expanded)
            verify(!part(first, "SectionBody").visible)
            mouseClick(part(first, "SectionHeader"), 150, 17)
            verify(first.expanded && second.expanded)
            verify(!other.expanded)
            verify(part(first, "SectionBody").visible)
            compare(first.height, 34 + part(first, "SectionBody").implicitHeight + 20)
            first.destroy()
            var again = section({ group: "mask:s3:@star", y: 360 })
            verify(again.expanded, "the state outlives a section")
            mouseClick(part(second, "SectionHeader"), 150, 17)
            verify(!again.expanded)
            var fixed = section({ group: "blend", foldable: false, y: 480 })
            mouseClick(part(fixed, "SectionHeader"), 150, 17)
            verify(!fixed.expanded)
            verify(inspector.sectionStates.blend === undefined)
        }

        // A body given as a component is made the first time its section shows unfolded, filling
        // the body's width, and kept through folding.
        function test_aBodyComponentIsMadeWhenFirstShownUnfolded() {
            var made = createTemporaryObject(madeBodyComponent, root, { group: "shadow" })
            verify(made !== null)
            compare(Find.child(made, "madeRows"), null, "a folded section makes no rows")
            made.visible = false
            inspector.setSectionOpen("shadow", true)
            compare(Find.child(made, "madeRows"), null, "nor does a hidden one")
            made.visible = true
            var rows = Find.child(made, "madeRows")
            verify(rows !== null, "shown unfolded")
            var body = part(made, "SectionBody")
            verify(body.visible)
            tryCompare(rows, "width", made.width - 20)
            compare(made.height, 34 + 60 + 20)
            inspector.setSectionOpen("shadow", false)
            verify(!body.visible)
            compare(made.height, 34)
            inspector.setSectionOpen("shadow", true)
            compare(Find.child(made, "madeRows"), rows, "the rows are kept")
        }

        function test_aRunningOperationShowsItsProgress_data() {
            return [
                { tag: "stabilisation", group: "stabilize", operation: "视频防抖", progress: 0.4, text: "处理中 40%" },
                { tag: "unknown amount", group: "stabilize", operation: "视频防抖", progress: -1, text: "处理中 " },
                { tag: "motion blur", group: "motion", operation: "运动模糊", progress: 0.25, text: "处理中 25%" },
                { tag: "mask tracking", group: "maskTracking", operation: "蒙版跟踪", progress: 1, text: "处理中 100%" },
                { tag: "smart cut-out", group: "portrait", operation: "智能抠像", progress: 0.5, text: "处理中 50%" },
                { tag: "smart cut-out is not the custom one", group: "customCutout", operation: "智能抠像",
                  progress: 0.5, text: "" },
                { tag: "custom cut-out", group: "customCutout", operation: "自定义抠像", progress: 0.5,
                  text: "处理中 50%" },
                { tag: "another job", group: "stabilize", operation: "运动模糊", progress: 0.5, text: "" },
            ]
        }

        function test_aRunningOperationShowsItsProgress(data) {
            editor.clips = [{ id: "c1" }]
            editor.inspectedClip = 0
            editor.clipOperations = { c1: { busy: true, operation: data.operation, stage: "处理中",
                                            progress: data.progress } }
            var made = section({ group: data.group })
            compare(made.progressText, data.text)
            compare(part(made, "SectionProgress").visible, data.text !== "")
        }

        // A stabilisation at 40 %: its switch can still turn it off, its body and buttons wait.
        function test_aBusySelectionLocksTheSection() {
            editor.clips = [{ id: "c1" }]
            editor.inspectedClip = 0
            editor.selectedClipIndices = [0]
            editor.canAddClipKeyframe = true
            editor.clipOperations = { c1: { busy: true, operation: "视频防抖", stage: "处理中", progress: 0.4 } }
            editor.selectionInfo = { count: 1, videoCount: 1, transformSupported: true, videoOnly: true,
                                     processing: true, visualProcessingOnly: true }
            verify(inspector.operationBusy)
            var stabilize = section({ group: "stabilize" })
            inspector.setSectionOpen("stabilize", true)
            compare(part(stabilize, "SectionProgress").text, "处理中 40%")
            verify(part(stabilize, "SectionSwitch").enabled)
            verify(!part(stabilize, "SectionBody").enabled)
            compare(part(stabilize, "SectionBody").opacity, 0.42)
            verify(!part(stabilize, "SectionReset").enabled)
            verify(!keyButton(stabilize).enabled)

            var transform = section({ group: "transform" })
            verify(!part(transform, "SectionSwitch").enabled, "only cancellable jobs keep their switch")
            var kept = section({ group: "transform", ignoreBusy: true })
            verify(part(kept, "SectionBody").enabled)

            editor.selectionInfo = { count: 1, videoCount: 1, transformSupported: true, videoOnly: true,
                                     processing: true, visualProcessingOnly: false }
            verify(!part(stabilize, "SectionSwitch").enabled)
            verify(part(section({ group: "portrait" }), "SectionSwitch").enabled, "a portrait matte can always stop")
        }

        function test_theSwitchShowsWhatTheOwnerDecided() {
            var made = section({ group: "blend", sectionEnabled: false })
            var states = []
            made.toggled.connect(function(value) { states.push(value) })
            var toggle = part(made, "SectionSwitch")
            mouseClick(toggle)
            compare(states, [true])
            verify(!toggle.checked, "nobody turned the feature on")
            made.sectionEnabled = true
            verify(toggle.checked)
            compare(part(made, "SectionBody").opacity, 1)
            made.controlsAvailable = false
            compare(part(made, "SectionBody").opacity, 0.25)
        }

        function test_invertButton() {
            var made = section({ group: "mask:s1:@rect", showInvert: true })
            var inverts = 0
            made.invertRequested.connect(function() { ++inverts })
            var invert = part(made, "SectionInvert")
            verify(invert.visible)
            mouseClick(invert)
            compare(inverts, 1)
            made.invertEnabled = false
            verify(!invert.enabled)
        }
    }
}
