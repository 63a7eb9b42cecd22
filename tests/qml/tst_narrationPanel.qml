import QtQuick
import QtQuick.Controls
import QtTest
import Tesk
import "Find.js" as Find

// The narration page over the fake editor: when the start button may be pressed and what it
// calls, the bottom bar from the running narration jobs, the filters and the reading language.
Item {
    id: root
    width: 400
    height: 760

    Component {
        id: pageComponent

        TextNarrationPanel {
            width: 360
            height: 740
        }
    }

    TestCase {
        name: "NarrationPanel"
        when: windowShown

        function init() {
            editor.reset()
            if (i18n.language !== "zh")
                i18n.language = "zh"
        }

        function cleanupTestCase() {
            i18n.language = "zh"
        }

        function makePage() {
            var page = createTemporaryObject(pageComponent, root)
            verify(page !== null)
            waitForRendering(page)
            return page
        }

        function item(parent, name) {
            var found = Find.child(parent, name)
            verify(found !== null, name)
            return found
        }

        function job(stage, progress, kind) {
            return { busy: true, kind: kind || "tts", operation: "朗读", stage: stage, progress: progress }
        }

        function test_startNeedsAVoiceAndAFreeSelection() {
            editor.selectedTextIds = ["t1", "t2"]
            var page = makePage()
            var start = item(page, "generateTextNarration")
            verify(!start.enabled, "no voice chosen")
            item(page, "narrationVoices").activated("v1")
            compare(page.selectedVoice, "v1")
            compare(editor.callsOf("resources.download")[0].args[0], "v1", "the chosen voice is fetched")
            verify(start.enabled)
            editor.clipOperations = { t2: job("正在合成", 0.2, "separation") }
            verify(!start.enabled, "one busy text holds the button, whatever its job")
            editor.clipOperations = {}
            editor.busy = true
            verify(!start.enabled)
            editor.busy = false
            editor.selectedTextIds = []
            verify(!start.enabled, "nothing to read")
            editor.selectedTextIds = ["t1"]
            mouseClick(start)
            compare(editor.callsOf("narrateText")[0].args, ["v1", "zh"])
        }

        function test_theStageFromTwoRunningJobs() {
            editor.selectedTextIds = ["t1", "t2", "t3"]
            editor.clipOperations = { t1: job("等待处理", -1), t2: job("正在合成", 0.5),
                                      t3: job("分离人声", 0.9, "separation"), other: job("正在合成", 0.7) }
            var page = makePage()
            compare(item(page, "narrationStage").text, "剩余 2 项 · 正在合成")
            var percent = item(page, "narrationPercent")
            verify(percent.visible)
            compare(percent.text, "50%")
            var strip = item(page, "narrationProgress")
            verify(strip.visible)
            compare(item(page, "narrationProgressBar").width, strip.width / 2)
            verify(!strip.sweeping)

            editor.clipOperations = { t1: job("等待处理", -1) }
            compare(item(page, "narrationStage").text, "等待处理", "one job shows its stage alone")
            editor.clipOperations = {}
            compare(item(page, "narrationStage").text, "")
            verify(!strip.visible)
        }

        function test_theSweepingBarAtProgressZero() {
            editor.selectedTextIds = ["t1"]
            editor.clipOperations = { t1: job("等待处理", 0) }
            var page = makePage()
            verify(!item(page, "narrationPercent").visible, "no percentage without progress")
            var strip = item(page, "narrationProgress")
            verify(strip.sweeping)
            var bar = item(page, "narrationProgressBar")
            fuzzyCompare(bar.width, 0.24 * strip.width, 0.01)
            var first = bar.x
            tryVerify(function() { return bar.x !== first }, 60000, "the bar moves")
            verify(bar.x >= -bar.width && bar.x <= strip.width)
        }

        function test_theReadingLanguageFollowsTheInterface_data() {
            return [
                { tag: "Japanese", interfaceLanguage: "ja", reading: "ja" },
                { tag: "Arabic is not read", interfaceLanguage: "ar", reading: "zh" }
            ]
        }

        function test_theReadingLanguageFollowsTheInterface(data) {
            i18n.language = data.interfaceLanguage
            var page = makePage()
            compare(page.language, data.reading)
            compare(item(page, "narrationVoiceReference").language, data.reading)
        }

        function test_filtersKeepTheLanguage() {
            var page = makePage()
            var popup = item(page, "voiceFilterPopup")
            mouseClick(item(page, "voiceFilterButton"))
            tryVerify(function() { return popup.opened })
            item(popup, "voiceFilterMenu-gender").chosen(1)
            item(popup, "voiceFilterMenu-style").chosen(2)
            item(popup, "voiceFilterMenu-language").chosen(2)
            compare(page.gender, "female")
            compare(page.style, "narration")
            compare(page.language, "en")
            compare(item(popup, "voiceFilter-gender").text, "女声 ▾")
            compare(item(page, "narrationVoices").metadataFilters, { gender: "female", age: "all", style: "narration" })
            mouseClick(item(popup, "clearVoiceFilters"))
            compare([page.gender, page.age, page.style], ["all", "all", "all"])
            compare(page.language, "en", "clearing the filters keeps the language")
            popup.close()
        }

        function test_theCloneTabSubmitsTheReference() {
            editor.selectedTextIds = ["t1"]
            var page = makePage()
            mouseClick(item(page, "narrationCloneTab"))
            verify(page.cloneTab)
            var start = item(page, "generateTextNarration")
            var form = item(page, "narrationVoiceReference")
            form.choose("file:///voices/me.wav")
            verify(!start.enabled, "no consent yet")
            form.consent = true
            verify(start.enabled)
            mouseClick(start)
            compare(editor.callsOf("cloneVoice")[0].args, ["file:///voices/me.wav", "zh", false, true])
            compare(editor.callsOf("narrateText").length, 0)
        }
    }
}
