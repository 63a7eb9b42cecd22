import QtQuick
import QtQuick.Controls
import QtTest
import Tesk
import "Find.js" as Find

Item {
    id: root
    width: 400
    height: 1400

    QtObject {
        id: toasts
        property var shown: []
        function showToast(message) {
            var list = shown.slice()
            list.push(message)
            shown = list
        }
    }

    Component {
        id: formComponent
        MusicGenerationPanel {
            width: 320
            height: 1360
            toastHost: toasts
        }
    }

    TestCase {
        id: test
        name: "MusicGenerationPanel"
        when: windowShown

        function init() {
            editor.reset()
            editor.answers = { musicStemOptions: [["vocals", "人声"], ["drums", "鼓"], ["bass", "贝斯"]] }
            toasts.shown = []
        }

        function makeForm() {
            var form = createTemporaryObject(formComponent, root)
            verify(form !== null)
            waitForRendering(form)
            return form
        }

        function item(form, name) {
            var found = Find.child(form, name)
            verify(found !== null, name)
            return found
        }

        // A press right after another one would arrive as a double click.
        function pause() {
            wait(Qt.styleHints.mouseDoubleClickInterval + 20)
        }

        function chooseMode(form, id) {
            pause()
            var index = form.modes.map(function(entry) { return entry.id }).indexOf(id)
            verify(index >= 0, id)
            var choice = item(form, "musicGenerationMethod")
            mouseClick(choice)
            var list = item(form, "musicGenerationMethodList")
            tryCompare(list, "opened", true)
            // The pointer stays over the list, so its hover guard leaves it open.
            testCursor.moveTo(list.contentItem.mapToGlobal(20, 20))
            var entry = Find.child(list, "musicGenerationMethod-" + index)
            verify(entry !== null)
            pause()
            mouseClick(entry)
            tryCompare(list, "opened", false)
            compare(form.mode, id)
        }

        function submitted(form) {
            editor.calls = []
            pause()
            mouseClick(item(form, "submitMusicGeneration"))
            return editor.callsOf("generateMusic")
        }

        function sortedKeys(map) {
            return Object.keys(map).sort()
        }

        // A hint longer than its half-width field narrows its type and shows whole; a typed value
        // hides it. A long prompt hint wraps inside its area.
        function test_hintsShowWholeInTheirFields() {
            var form = makeForm()
            var field = item(form, "musicDuration")
            var hint = item(form, "musicDurationHint")
            verify(hint.visible)
            var full = hint.font.pixelSize
            field.hint = "Duration (10 to 600 seconds)"
            tryVerify(function() { return hint.contentWidth <= hint.width + 0.5 })
            verify(!hint.truncated)
            verify(hint.fontInfo.pixelSize < full)
            field.text = "30"
            verify(!hint.visible)
            field.text = ""
            verify(hint.visible)

            var prompt = item(form, "musicGenerationPrompt")
            prompt.placeholderText = "Describe the style, the mood, the instruments or whatever you would like to hear"
            var texts = Find.children(prompt, function(object) {
                return object.text === prompt.placeholderText && object.visible
            })
            compare(texts.length, 1)
            tryVerify(function() { return texts[0].lineCount > 1 })
            verify(!texts[0].truncated)
        }

        // The rows each mode shows, and the keys it sends with every optional field blank.
        function test_eachModeShowsItsRowsAndSendsItsKeys_data() {
            var always = ["caption", "instrumental", "lyrics", "mode", "quality", "thinking"]
            return [
                { tag: "simple", shown: ["musicGenerationPrompt", "musicInstrumental", "musicTimingRow", "musicKeyRow",
                                         "musicLanguage", "musicQuality"],
                  hidden: ["musicSource", "musicLyrics", "musicCoverRow", "musicRepaintRow", "musicTrack",
                           "musicTrackGrid", "musicThinking"],
                  keys: always.concat(["timesignature", "vocal_language"]), source: false },
                { tag: "text2music", shown: ["musicLyrics", "musicThinking", "musicTimingRow", "musicLanguage"],
                  hidden: ["musicSource", "musicCoverRow", "musicTrack"],
                  keys: always.concat(["timesignature", "vocal_language"]), source: false },
                { tag: "cover", shown: ["musicSource", "musicGenerationPrompt", "musicLyrics", "musicCoverRow",
                                        "musicQuality"],
                  hidden: ["musicInstrumental", "musicTimingRow", "musicLanguage", "musicThinking", "musicTrack"],
                  keys: always.concat(["strength"]), source: true },
                { tag: "repaint", shown: ["musicSource", "musicRepaintRow", "musicLyrics"],
                  hidden: ["musicCoverRow", "musicTimingRow", "musicTrack"],
                  keys: always.concat(["end", "start"]), source: true },
                { tag: "lego", shown: ["musicSource", "musicTrack", "musicLyrics"],
                  hidden: ["musicTrackGrid", "musicQuality", "musicTimingRow"],
                  keys: always.concat(["tracks"]), source: true },
                { tag: "extract", shown: ["musicSource", "musicTrack"],
                  hidden: ["musicGenerationPrompt", "musicLyrics", "musicQuality", "musicTrackGrid"],
                  keys: always.concat(["tracks"]), source: true },
                { tag: "complete", shown: ["musicSource", "musicTrackGrid", "musicLyrics"],
                  hidden: ["musicTrack", "musicQuality", "musicTimingRow"],
                  keys: always.concat(["tracks"]), source: true }
            ]
        }

        function test_eachModeShowsItsRowsAndSendsItsKeys(data) {
            var form = makeForm()
            form.sourceFile = "file:///music/source%20song.wav"
            form.referenceFile = "file:///music/ref.mp3"
            if (data.tag !== "simple")
                chooseMode(form, data.tag)
            for (var i = 0; i < data.shown.length; ++i)
                verify(item(form, data.shown[i]).visible, data.shown[i])
            for (var j = 0; j < data.hidden.length; ++j)
                verify(!item(form, data.hidden[j]).visible, data.hidden[j])
            verify(item(form, "musicReference").visible)
            verify(item(form, "musicSeed").visible)

            var calls = submitted(form)
            compare(calls.length, 1)
            var options = calls[0].args[0]
            compare(sortedKeys(options), data.keys.slice().sort())
            compare(options.mode, data.tag)
            compare(String(calls[0].args[1]), data.source ? String(form.sourceFile) : "")
            compare(String(calls[0].args[2]), String(form.referenceFile))
            compare(options.instrumental, false)
            compare(options.thinking, true)
            compare(options.quality, "turbo")
            compare(toasts.shown, [])
        }

        function test_theValuesSentForEachMode() {
            var form = makeForm()
            item(form, "musicGenerationPrompt").text = "  warm piano  "
            item(form, "musicDuration").text = "30"
            item(form, "musicBpm").text = "120"
            item(form, "musicKey").text = " F# minor "
            item(form, "musicSeed").text = "7"
            var options = submitted(form)[0].args[0]
            compare(options.caption, "  warm piano  ")
            compare(options.lyrics, "")
            compare(options.duration, 30)
            compare(options.bpm, 120)
            compare(options.keyscale, "F# minor")
            compare(options.timesignature, "")
            compare(options.vocal_language, "")
            compare(options.seed, 7)

            chooseMode(form, "cover")
            item(form, "musicCoverStrength").value = 55
            item(form, "musicLyrics").text = "la la"
            options = submitted(form)[0].args[0]
            compare(options.strength, 0.55)
            compare(options.lyrics, "la la")
            verify(options.duration === undefined, "no prompt fields outside the prompt modes")

            chooseMode(form, "repaint")
            item(form, "musicFromTime").text = "1.5"
            options = submitted(form)[0].args[0]
            compare(options.start, 1.5)
            compare(options.end, 0, "a blank end gives 0")

            chooseMode(form, "extract")
            options = submitted(form)[0].args[0]
            compare(options.caption, "", "extract sends no caption even after typing one")
            compare(options.tracks, ["vocals"])
        }

        function test_textToMusicInstrumentalHidesLyricsAndLanguage() {
            var form = makeForm()
            chooseMode(form, "text2music")
            item(form, "musicLyrics").text = "words"
            pause()
            mouseClick(item(form, "musicInstrumental"))
            verify(!item(form, "musicLyrics").visible)
            verify(!item(form, "musicLanguage").visible)
            pause()
            mouseClick(item(form, "musicThinking"))
            var options = submitted(form)[0].args[0]
            compare(options.instrumental, true)
            compare(options.lyrics, "")
            compare(options.thinking, false)
        }

        function test_completeSendsTheTickedStemsAndAModeChoiceClearsThem() {
            var form = makeForm()
            chooseMode(form, "complete")
            compare(submitted(form)[0].args[0].tracks, [], "nothing ticked sends an empty list")
            var tick = function(name) {
                pause()
                mouseClick(item(form, name))
            }
            tick("musicTrack-bass")
            tick("musicTrack-vocals")
            tick("musicTrack-drums")
            compare(form.trackSelection, ["bass", "vocals", "drums"])
            tick("musicTrack-vocals")
            compare(submitted(form)[0].args[0].tracks, ["bass", "drums"])
            chooseMode(form, "lego")
            chooseMode(form, "complete")
            compare(form.trackSelection, [])
            verify(!item(form, "musicTrack-bass").checked)
        }

        function test_badNumbersAndKeysAreRefusedWithTheirToast_data() {
            return [
                { tag: "duration of 5", field: "musicDuration", text: "5", toast: "请检查数值是否在允许范围内" },
                { tag: "tempo of 301", field: "musicBpm", text: "301", toast: "请检查数值是否在允许范围内" },
                { tag: "negative seed", field: "musicSeed", text: "-1", toast: "请检查数值是否在允许范围内" },
                { tag: "lower-case key", field: "musicKey", text: "c major", toast: "调性格式示例：C major 或 A minor" },
                { tag: "key without mode", field: "musicKey", text: "C", toast: "调性格式示例：C major 或 A minor" }
            ]
        }

        function test_badNumbersAndKeysAreRefusedWithTheirToast(data) {
            var form = makeForm()
            item(form, data.field).text = data.text
            compare(submitted(form).length, 0)
            compare(toasts.shown, [data.toast])
        }

        function test_acceptedKeysAndRepaintTimes() {
            var form = makeForm()
            item(form, "musicKey").text = "B♭ major"
            compare(submitted(form)[0].args[0].keyscale, "B♭ major")
            chooseMode(form, "repaint")
            item(form, "musicToTime").text = "600.5"
            compare(submitted(form).length, 0, "past 600 s")
            item(form, "musicToTime").text = "12.25"
            compare(submitted(form)[0].args[0].end, 12.25)
        }

        function test_theVocalLanguagesAreFiftyOne() {
            var form = makeForm()
            compare(form.languageNames.length, 51)
            compare(form.languageNames[0], "演唱语言自动")
            compare(form.languageNames[form.languageCodes.indexOf("yue")], "粤语")
            compare(form.languageNames[form.languageCodes.indexOf("de")], "Deutsch")
            // Qt knows no locale for Latin: the bare code.
            compare(form.languageNames[form.languageCodes.indexOf("la")], "la")
        }

        function test_theFileNamesAreDecodedAndTheSourceClears() {
            var form = makeForm()
            chooseMode(form, "cover")
            form.sourceFile = "file:///music/%E6%AD%8C.wav"
            compare(item(form, "musicSourceName").text, "歌.wav")
            verify(item(form, "musicSourceClear").visible)
            pause()
            mouseClick(item(form, "musicSourceClear"))
            compare(String(form.sourceFile), "")
            compare(item(form, "musicSourceDialog").nameFilters,
                    ["音频文件 (*.wav *.mp3 *.flac *.m4a *.ogg *.opus *.aac)"])
        }

        function test_aRunningJobDisablesTheFormAndCanBeCancelled() {
            var form = makeForm()
            editor.musicGeneration = { active: true, stage: "生成音乐", progress: -1 }
            verify(!item(form, "musicGenerationInputs").enabled)
            verify(!item(form, "submitMusicGeneration").enabled)
            compare(item(form, "musicGenerationStage").text, "生成音乐")
            verify(item(form, "musicGenerationProgress").indeterminate)
            editor.musicGeneration = { active: true, stage: "生成音乐", progress: 0.4 }
            verify(!item(form, "musicGenerationProgress").indeterminate)
            compare(item(form, "musicGenerationProgress").value, 0.4)
            pause()
            mouseClick(item(form, "cancelMusicGeneration"))
            compare(editor.callsOf("cancelMusicGeneration").length, 1)
            editor.musicGeneration = {}
            verify(item(form, "musicGenerationInputs").enabled)
            verify(!item(form, "cancelMusicGeneration").visible)
        }
    }
}
