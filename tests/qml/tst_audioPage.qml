import QtQuick
import QtQuick.Controls
import QtTest
import Tesk
import "Find.js" as Find
import "InspectorPages.js" as Pages

// The inspector's audio page over the fake editor: the one-key patches it sends, one gesture per
// drag, the fade bounds, the sections' headers, the restore button and the channel menu.
Item {
    id: root
    width: 420
    height: 1400

    Component {
        id: panelComponent

        InspectorPanel {
            width: 380
            height: 1380
        }
    }

    Item {
        id: elsewhere
    }

    TestCase {
        name: "AudioPage"
        when: windowShown

        readonly property var audioClip: ({ count: 1, videoCount: 0, audioCount: 1, textCount: 0 })
        readonly property var twoAudioClips: ({ count: 2, videoCount: 0, audioCount: 2, textCount: 0,
                                                audioParameters: true, volumeSupported: true })

        function init() {
            editor.reset()
        }

        function sound(values) {
            return Object.assign({ available: true, detached: false, canKeyframe: true, length: 8000, volumeDb: 0,
                                   fadeIn: 0, fadeOut: 0, mixed: [] }, values || {})
        }

        function makePanel(values, info) {
            editor.inspectorPages = Pages.rows((info || audioClip).count > 1 ? ["audio"] : Pages.audio)
            editor.selectionInfo = info || audioClip
            editor.audioSettings = sound(values)
            var panel = createTemporaryObject(panelComponent, root)
            verify(panel !== null)
            verify(panel.audioPage)
            waitForRendering(panel)
            return panel
        }

        function item(parent, name) {
            var found = Find.child(parent, name)
            verify(found !== null, name)
            return found
        }

        function open(panel, group) {
            panel.setSectionOpen(group, true)
            waitForRendering(panel)
        }

        function patches() {
            return editor.callsOf("setAudioSettings").map(function(call) { return call.args[0] })
        }

        function gestureCalls() {
            return editor.calls.map(function(call) { return call.name }).filter(function(name) {
                return name === "beginClipTransform" || name === "endClipTransform"
            })
        }

        function typeInto(input, text) {
            input.forceActiveFocus()
            input.selectAll()
            for (var i = 0; i < text.length; ++i)
                keyClick(text[i])
            elsewhere.forceActiveFocus()
        }

        function test_aVolumeDragIsOneGesture() {
            var panel = makePanel()
            open(panel, "audio:basic")
            var area = item(item(panel, "audio-volumeDb"), "scrubNumberDrag")
            mousePress(area, 10, 14)
            mouseMove(area, 20, 14, -1, Qt.LeftButton)
            mouseMove(area, 30, 14, -1, Qt.LeftButton)
            mouseRelease(area, 30, 14)
            var sent = patches()
            verify(sent.length >= 2)
            for (var i = 0; i < sent.length; ++i)
                compare(Object.keys(sent[i]), ["volumeDb"], "one key per change")
            verify(sent[sent.length - 1].volumeDb > 0)
            compare(gestureCalls(), ["beginClipTransform", "endClipTransform"])
        }

        function test_fadesAreBoundedByTheLength_data() {
            return [
                { tag: "a clip of 5 s", values: { length: 5000 }, maximum: 5000, typed: "99999", last: 5000 },
                { tag: "a clip of 0 ms", values: { length: 0 }, maximum: 0, typed: "50", last: undefined },
                { tag: "no length", values: { length: undefined }, maximum: 0, typed: "50", last: undefined }
            ]
        }

        function test_fadesAreBoundedByTheLength(data) {
            var panel = makePanel(data.values)
            open(panel, "audio:basic")
            compare(item(panel, "audio-fadeIn").to, data.maximum)
            compare(item(panel, "audio-fadeOut").to, data.maximum)
            typeInto(item(item(panel, "audio-fadeIn"), "scrubNumberInput"), data.typed)
            var sent = patches()
            compare(sent.length > 0 ? sent[sent.length - 1].fadeIn : undefined, data.last)
            for (var i = 0; i < sent.length; ++i)
                verify(sent[i].fadeIn <= data.maximum, "every number typed stays inside the clip")
        }

        function test_normalisationAndDenoiseDoNotFold_data() {
            return [
                { tag: "normalisation", group: "audio:normalize", key: "normalizeEnabled" },
                { tag: "denoise", group: "audio:denoise", key: "denoiseEnabled" }
            ]
        }

        function test_normalisationAndDenoiseDoNotFold(data) {
            var panel = makePanel()
            var header = item(panel, data.group + "SectionHeader")
            mouseClick(header, header.width / 2, header.height / 2)
            verify(!item(panel, data.group + "SectionBody").visible, "a click does not open it")
            verify(!item(panel, data.group + "SectionReset").visible)
            verify(!item(panel, data.group + "KeyButton").visible)
            var toggle = item(panel, data.group + "SectionSwitch")
            verify(!toggle.checked)
            mouseClick(toggle)
            var expected = {}
            expected[data.key] = true
            compare(patches(), [expected])
        }

        function test_balanceIsKeyedWithoutAReset() {
            editor.answer("audioKeyframeAt", ["pan"])
            var panel = makePanel({ panEnabled: true, pan: -40 })
            open(panel, "audio:balance")
            verify(!item(panel, "audio:balanceSectionReset").visible)
            var keys = item(panel, "audio:balanceKeyButton")
            verify(keys.visible && keys.enabled)
            mouseClick(keys)
            compare(editor.callsOf("toggleAudioKeyframes")[0].args, ["balance"])
            var pan = item(panel, "audio-pan")
            compare(pan.value, -40)
            compare(pan.from, -100)
            compare(item(panel, "audio:panKeyButton").text, "◆", "the pan is keyed at the playhead")
            mouseClick(item(panel, "audio:panKeyButton"))
            compare(editor.callsOf("toggleAudioKeyframes")[1].args, ["pan"])
            verify(item(panel, "audio:pitchSectionReset").visible, "the other switched sections have one")
            verify(!item(panel, "audio:pitchKeyButton").visible)
        }

        // Several clips that differ in a number show a dash there; typing gives them all one value.
        function test_aMixedNumberShowsADash() {
            var panel = makePanel({ volumeDb: -6, pan: 20, panEnabled: true, mixed: ["volumeDb"] }, twoAudioClips)
            open(panel, "audio:basic")
            open(panel, "audio:balance")
            var volume = item(item(panel, "audio-volumeDb"), "scrubNumberInput")
            compare(volume.text, "—")
            compare(item(item(panel, "audio-pan"), "scrubNumberInput").text, "20")
            typeInto(volume, "-3")
            var sent = patches()
            verify(sent.length > 0)
            compare(sent[sent.length - 1], { volumeDb: -3 })
        }

        // Only the keyframed numbers carry a key button of their own.
        function test_keyButtonsOfTheNumbers_data() {
            return [
                { tag: "volume", group: "audio:basic", key: "volumeDb", keyed: true },
                { tag: "fade in", group: "audio:basic", key: "fadeIn", keyed: true },
                { tag: "beautify amount", group: "audio:beautify", key: "beautifyAmount", keyed: false },
                { tag: "semitones", group: "audio:pitch", key: "semitones", keyed: false }
            ]
        }

        function test_keyButtonsOfTheNumbers(data) {
            var panel = makePanel({ beautifyEnabled: true, pitchEnabled: true })
            open(panel, data.group)
            var row = item(panel, "audio-" + data.key)
            verify(row.visible)
            var button = Find.child(row, "audio:" + data.key + "KeyButton")
            compare(button !== null && button.visible, data.keyed)
        }

        // A switch is on only for exactly true, and sends its own key.
        function test_switchesShowOnlyTrue() {
            var panel = makePanel({ pitchEnabled: 1, beautifyEnabled: true })
            verify(!item(panel, "audio:pitchSectionSwitch").checked)
            verify(item(panel, "audio:beautifySectionSwitch").checked)
            mouseClick(item(panel, "audio:beautifySectionSwitch"))
            compare(patches(), [{ beautifyEnabled: false }])
            verify(item(panel, "audio:beautifySectionSwitch").checked, "it shows the stored state until it changes")
        }

        function test_restoreOnlyForOneDetachedClip_data() {
            return [
                { tag: "one detached clip", values: { detached: true }, info: audioClip, restore: true, sections: false },
                { tag: "one clip with its sound", values: {}, info: audioClip, restore: false, sections: true },
                { tag: "a detached clip among others", values: { detached: true }, info: twoAudioClips,
                  restore: false, sections: false }
            ]
        }

        function test_restoreOnlyForOneDetachedClip(data) {
            var panel = makePanel(data.values, data.info)
            var restore = item(panel, "restoreClipAudio")
            compare(restore.visible, data.restore)
            compare(item(panel, "audioBasicSections").visible, data.sections)
            verify(!item(panel, "audioUnavailable").visible)
            if (data.restore) {
                mouseClick(restore)
                compare(editor.callsOf("restoreClipAudio").length, 1)
            }
        }

        function test_noSound() {
            var panel = makePanel({ available: false })
            verify(item(panel, "audioUnavailable").visible)
            verify(!item(panel, "audioBasicSections").visible)
            verify(!item(panel, "restoreClipAudio").visible)
        }

        function test_theChannelMenu() {
            var panel = makePanel({ channelsEnabled: true, channelMode: 1.2 })
            open(panel, "audio:channels")
            var button = item(panel, "audioChannelMode")
            compare(button.text, "将左侧声道填充到右侧声道 ▾")
            mouseClick(button)
            var menu = item(panel, "audioChannelMenu")
            tryVerify(function() { return menu.opened })
            verify(item(menu, "audioChannelMenu-1").checked)
            verify(!item(menu, "audioChannelMenu-0").checked)
            menu.chosen(2)
            compare(patches(), [{ channelMode: 2 }])
            menu.close()
            verify(item(panel, "audio:channelModeKeyButton").visible)
        }

        // The voice and effect tabs list the catalogue's presets of their subtype, mark the
        // applied one and apply what is activated.
        function test_presetTabs_data() {
            return [
                { tag: "voice", tab: 1, subtype: "voice", values: { voiceResource: "p-voice" } },
                { tag: "effect", tab: 2, subtype: "effect", values: { effectResource: "p-effect" } }
            ]
        }

        function test_presetTabs(data) {
            editor.resourceCatalogue = [
                { id: "p-voice", kind: "audiopreset", subtype: "voice", category: "c1", categoryName: "人声", title: "机器人" },
                { id: "p-effect", kind: "audiopreset", subtype: "effect", category: "c1", categoryName: "空间", title: "大厅" }
            ]
            var panel = makePanel(data.values)
            panel.audioTabIndex = data.tab
            waitForRendering(panel)
            verify(!item(panel, "audioBasicSections").visible)
            var sections = item(panel, "soundPresets-" + data.subtype)
            verify(sections.visible)
            compare(sections.subtype, data.subtype)
            compare(sections.selectedResourceId, "p-" + data.subtype)
            panel.setSectionOpen("library:audiopreset:" + data.subtype + ":c1", true)
            tryVerify(function() { return Find.child(sections, "resourceCardArea-p-" + data.subtype) !== null })
            waitForRendering(panel)
            compare(item(sections, "resourceCard-p-" + data.subtype).border.color, Tone.color("#87edc4"),
                    "the applied preset is marked")
            mouseClick(item(sections, "resourceCardArea-p-" + data.subtype))
            compare(editor.callsOf("applyResource")[0].args[0], "p-" + data.subtype)
        }

        function test_presetsNeedTheClipsOwnSound() {
            var panel = makePanel({ detached: true })
            panel.audioTabIndex = 1
            verify(!item(panel, "soundPresets-voice").visible)
            verify(item(panel, "restoreClipAudio").visible, "only the restore button, whatever the tab")
        }

        function test_theStemButtons() {
            var panel = makePanel({ separationEnabled: true })
            open(panel, "audio:separation")
            open(panel, "audioVocalStem")
            mouseClick(item(panel, "keepVocals"))
            mouseClick(item(panel, "keepAccompaniment"))
            compare(editor.callsOf("separateSelectedAudio").map(function(call) { return call.args[0] }),
                    ["vocals", "instrumental"])
        }
    }
}
