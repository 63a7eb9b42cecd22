import QtQuick
import QtQuick.Controls
import QtTest
import Tesk
import "Find.js" as Find

Item {
    id: root
    width: 400
    height: 900

    Component {
        id: panelComponent
        SubtitlePanel {
            width: 300
            height: 860
        }
    }

    // Where a panel is laid out as the window lays it out in a right-to-left language.
    Item {
        id: mirroredHolder
        width: 300
        height: 860
        LayoutMirroring.enabled: true
        LayoutMirroring.childrenInherit: true
    }

    TestCase {
        id: test
        name: "SubtitlePanel"
        when: windowShown

        function init() {
            editor.reset()
            editor.subtitleOptions = { sourceLanguage: "auto", targetLanguage: "en", vocabulary: [] }
        }

        function cleanup() {
            if (i18n.language !== "zh")
                i18n.language = "zh"
        }

        function makePanel(page) {
            var panel = createTemporaryObject(panelComponent, root, { page: page === undefined ? 1 : page })
            verify(panel !== null)
            waitForRendering(panel)
            return panel
        }

        function item(panel, name) {
            var found = Find.child(panel, name)
            verify(found !== null, name)
            return found
        }

        // A press right after another one would arrive as a double click.
        function pause() {
            wait(Qt.styleHints.mouseDoubleClickInterval + 20)
        }

        function optionCalls(key) {
            return editor.callsOf("setSubtitleOption").filter(function(call) { return call.args[0] === key })
                .map(function(call) { return call.args[1] })
        }

        function test_tabsAndPageFollowEachOther() {
            var panel = makePanel(0)
            verify(item(panel, "subtitleManualPage").visible)
            verify(!item(panel, "subtitleRecognitionPage").visible)
            mouseClick(item(panel, "subtitlePageTab-1"))
            compare(panel.page, 1)
            verify(item(panel, "subtitleRecognitionPage").visible)
            panel.page = 0
            compare(item(panel, "subtitlePageTabs").currentIndex, 0)
        }

        function test_manualPageButtons() {
            var panel = makePanel(0)
            mouseClick(item(panel, "newManualSubtitle"))
            compare(editor.callsOf("newManualSubtitle").length, 1)
            verify(!item(panel, "exportSrt").enabled, "no text clips, nothing to export")
            editor.textClips = [{ id: "t", text: "a" }]
            verify(item(panel, "exportSrt").enabled)
            mouseClick(item(panel, "importSrt"))
            var dialog = item(panel, "subtitleImportDialog")
            tryCompare(dialog, "visible", true)
            compare(dialog.nameFilters, ["字幕文件 (*.srt *.lrc *.ass)"])
            dialog.close()
            compare(item(panel, "subtitleExportDialog").defaultSuffix, "srt")
        }

        SignalSpy {
            id: namesSpy
            signalName: "languageNamesChanged"
        }

        function test_languageListsFollowTheInterfaceLanguage() {
            var panel = makePanel()
            compare(panel.languageCodes.length, 17)
            compare(panel.languageCodes[0], "auto")
            compare(panel.languageCodes.slice(1), i18n.languages.map(function(entry) { return entry.code }))
            compare(panel.languageNames.slice(0, 4), ["自动检测语言", "中文", "繁体中文", "英文"])
            compare(panel.languageNames[16], "越南语")
            namesSpy.target = panel
            namesSpy.clear()
            i18n.language = "en"
            verify(namesSpy.count > 0, "the names are read again")
            compare(panel.languageNames.length, 17)
            compare(item(panel, "subtitleSourceLanguage").text, panel.languageNames[0] + "  ▾")
        }

        function test_storedLanguagesOutsideTheListShowTheDefaults() {
            editor.subtitleOptions = { sourceLanguage: "xx", targetLanguage: "auto", translate: true, vocabulary: [] }
            var panel = makePanel()
            compare(item(panel, "subtitleSourceLanguage").text, "自动检测语言  ▾")
            var target = item(panel, "subtitleTargetLanguage")
            verify(target.visible)
            compare(target.text, "中文  ▾")
            editor.subtitleOptions = { sourceLanguage: "ja", targetLanguage: "ko", translate: false, vocabulary: [] }
            compare(item(panel, "subtitleSourceLanguage").text, "日语  ▾")
            verify(!target.visible, "no target without translation")
        }

        function test_choosingALanguageWritesItsCode() {
            editor.subtitleOptions = { sourceLanguage: "auto", targetLanguage: "en", translate: true, vocabulary: [] }
            var panel = makePanel()
            mouseClick(item(panel, "subtitleSourceLanguage"))
            var menu = item(panel, "subtitleLanguageMenu")
            tryCompare(menu, "opened", true)
            testCursor.moveTo(menu.contentItem.mapToGlobal(20, 20))
            compare(menu.count, 17)
            verify(item(menu, "subtitleLanguageMenu-auto").checked)
            mouseClick(item(menu, "subtitleLanguageMenu-de"))
            compare(optionCalls("sourceLanguage"), ["de"])
            mouseClick(item(panel, "subtitleTargetLanguage"))
            var targets = item(panel, "subtitleTargetLanguageMenu")
            tryCompare(targets, "opened", true)
            testCursor.moveTo(targets.contentItem.mapToGlobal(20, 20))
            compare(targets.count, 16, "no automatic target")
            mouseClick(item(targets, "subtitleTargetLanguageMenu-vi"))
            compare(optionCalls("targetLanguage"), ["vi"])
        }

        function typeWord(panel, text) {
            mouseClick(item(panel, "addSubtitleVocabulary"))
            compare(panel.addingWord, true)
            var input = item(panel, "subtitleVocabularyInput")
            verify(input.activeFocus)
            verify(panel.editingText)
            input.text = text
            return input
        }

        function test_vocabularyAddsTrimmedWordsOnce() {
            editor.subtitleOptions = { vocabulary: ["Tesk"] }
            var panel = makePanel()
            verify(!item(panel, "subtitleVocabularyRow").visible)
            typeWord(panel, "  剪映  ")
            keyClick(Qt.Key_Return)
            compare(optionCalls("vocabulary"), [["Tesk", "剪映"]])
            compare(panel.addingWord, false)
            verify(!panel.editingText)

            // A word already listed is not added twice, but the row closes.
            typeWord(panel, "Tesk")
            mouseClick(item(panel, "confirmSubtitleVocabulary"))
            compare(optionCalls("vocabulary")[1], ["Tesk"])
            compare(panel.addingWord, false)

            // Blanks cannot be added.
            typeWord(panel, "   ")
            verify(!item(panel, "confirmSubtitleVocabulary").enabled)
            mouseClick(item(panel, "cancelSubtitleVocabulary"))
            compare(panel.addingWord, false)
            compare(item(panel, "subtitleVocabularyInput").text, "")
            compare(optionCalls("vocabulary").length, 2)
            compare(item(panel, "subtitleVocabularyInput").maximumLength, 80)
        }

        function test_aHundredWordsAreTheMostAndAChipRemovesItsWord() {
            var words = []
            for (var i = 0; i < 100; ++i)
                words.push("w" + i)
            editor.subtitleOptions = { vocabulary: words }
            var panel = makePanel()
            typeWord(panel, "more")
            verify(!item(panel, "confirmSubtitleVocabulary").enabled)
            mouseClick(item(panel, "cancelSubtitleVocabulary"))
            editor.subtitleOptions = { vocabulary: ["a", "b", "c"] }
            var chip = item(panel, "subtitleVocabularyWord-1")
            compare(chip.text, "b ×")
            waitForRendering(panel)
            pause()
            mouseClick(chip)
            compare(optionCalls("vocabulary"), [["a", "c"]])
        }

        function test_eachSwitchWritesItsKeyAndHasItsHint() {
            var panel = makePanel()
            var rows = [
                ["subtitleTranslate", "translate"], ["subtitleHighlight", "highlight"],
                ["subtitleRemoveFillers", "removeFillers"], ["subtitleRemovePunctuation", "removePunctuation"],
                ["subtitleClearExisting", "clearExisting"]
            ]
            for (var i = 0; i < rows.length; ++i) {
                var control = item(panel, rows[i][0])
                verify(!control.checked, rows[i][0])
                mouseClick(control, 20, control.height / 2)
                compare(optionCalls(rows[i][1]), [true], rows[i][0])
                verify(!control.checked, "the switch shows the stored option")
                verify(Find.child(control, "help-" + rows[i][1]) !== null, rows[i][1])
            }
            editor.subtitleOptions = { highlight: true, vocabulary: [] }
            verify(item(panel, "subtitleHighlight").checked)
            verify(Find.child(panel, "help-sourceLanguage") !== null)
            verify(Find.child(panel, "help-vocabulary") !== null)
        }

        function rectOf(panel, control) {
            return control.mapToItem(panel, 0, 0, control.width, control.height)
        }

        function overlaps(a, b) {
            return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height
        }

        // Right to left each title starts at the right, its hint beside it, and nothing covers
        // another: the switches' tracks stand at the right and their hints at the left end.
        function test_rightToLeftTitlesHintsAndButtonsKeepApart_data() {
            return [
                { tag: "left to right", language: "zh", mirrored: false },
                { tag: "right to left", language: "ar", mirrored: true }
            ]
        }

        function test_rightToLeftTitlesHintsAndButtonsKeepApart(data) {
            i18n.language = data.language
            var panel = createTemporaryObject(panelComponent, data.mirrored ? mirroredHolder : root, { page: 1 })
            verify(panel !== null)
            waitForRendering(panel)
            var title = item(panel, "subtitleVocabularyTitle")
            var add = item(panel, "addSubtitleVocabulary")
            var titleBox = rectOf(panel, title)
            verify(!overlaps(titleBox, rectOf(panel, add)), "the add button leaves the title free")
            verify(!title.truncated, "the title shows whole: " + title.text)
            verify(!overlaps(rectOf(panel, item(panel, "help-vocabulary")), rectOf(panel, add)))
            var source = rectOf(panel, item(panel, "subtitleSourceLanguageTitle"))
            if (data.mirrored) {
                compare(source.x + source.width, panel.width - 12)
                verify(titleBox.x > panel.width / 2, "the vocabulary title at the right")
            } else {
                compare(source.x, 12)
                verify(titleBox.x < panel.width / 2)
            }
            verify(!overlaps(rectOf(panel, item(panel, "subtitleClearExisting")),
                             rectOf(panel, item(panel, "startSubtitleRecognition"))), "the start button beside the switch")
            var rows = [["subtitleTranslate", "translate"], ["subtitleHighlight", "highlight"],
                        ["subtitleRemoveFillers", "removeFillers"], ["subtitleClearExisting", "clearExisting"]]
            for (var i = 0; i < rows.length; ++i) {
                var control = item(panel, rows[i][0])
                var track = rectOf(panel, control.indicator)
                var hint = rectOf(panel, item(control, "help-" + rows[i][1]))
                verify(!overlaps(track, hint), rows[i][0] + ": the hint beside the track")
                verify(data.mirrored ? hint.x < track.x : hint.x > track.x, rows[i][0])
                var label = rectOf(panel, control.contentItem)
                var ink = data.mirrored ? label.x + label.width - control.contentItem.rightPadding
                                        : label.x + control.contentItem.leftPadding
                verify(data.mirrored ? ink <= track.x : ink >= track.x + track.width, rows[i][0] + ": the text beside the track")
            }
        }

        function test_startRecognisesTheWholeTimeline() {
            var panel = makePanel()
            var start = item(panel, "startSubtitleRecognition")
            verify(!start.enabled)
            editor.canRecognizeTimelineSubtitles = true
            verify(start.enabled)
            mouseClick(start)
            var calls = editor.callsOf("recognizeSubtitles")
            compare(calls.length, 1)
            compare(calls[0].args, [true])
        }

        function cardTexts(panel) {
            return Find.byPrefix(panel, "subtitleTask-").filter(function(card) { return card.visible })
                .map(function(card) { return Find.child(card, "subtitleTaskText").text })
        }

        function test_taskCardsShowTheActiveAndTwoEndedTasks() {
            editor.subtitleTasks = [
                { token: "a", name: "a.mp4", active: false, stage: "已生成 3 条字幕", error: "", progress: 1 },
                { token: "b", name: "b.mp4", active: false, stage: "失败", error: "网络中断", progress: -1 },
                { token: "c", name: "c.mp4", active: false, stage: "已取消", error: "", progress: -1 }
            ]
            var panel = makePanel()
            compare(cardTexts(panel), ["a.mp4 · 已生成 3 条字幕", "b.mp4 · 失败"])
            verify(!Find.child(item(panel, "subtitleTask-0"), "cancelSubtitleTask").visible)

            editor.subtitleTasks = [
                { token: "a", name: "a.mp4", active: false, stage: "已取消", error: "", progress: -1 },
                { token: "r", name: "r.mp4", active: true, stage: "识别字幕", error: "", progress: 0.456 },
                { token: "w", name: "w.mp4", active: true, stage: "等待提交", error: "", progress: -1 }
            ]
            compare(cardTexts(panel), ["r.mp4 · 识别字幕 46%", "w.mp4 · 等待提交", "a.mp4 · 已取消"])
            var running = item(panel, "subtitleTask-0")
            var text = Find.child(running, "subtitleTaskText")
            compare(running.height, text.implicitHeight + 34)
            compare(item(panel, "subtitleTask-2").height, Find.child(item(panel, "subtitleTask-2"),
                                                                      "subtitleTaskText").implicitHeight + 14)
            pause()
            mouseClick(Find.child(running, "cancelSubtitleTask"))
            compare(editor.callsOf("cancelSubtitle").map(function(call) { return call.args[0] }), ["r"])
        }

        function test_aFailedTaskIsRedAndPlain() {
            editor.subtitleTasks = [{ token: "b", name: "<b>b</b>", active: false, stage: "失败",
                                      error: "字幕时间戳或内容无效。", progress: -1 }]
            var panel = makePanel()
            var text = Find.child(item(panel, "subtitleTask-0"), "subtitleTaskText")
            compare(text.textFormat, Text.PlainText)
            compare(text.text, "<b>b</b> · 失败")
            verify(Qt.colorEqual(text.color, Tone.color("#f08c8c")))
        }

        function test_aFailedTaskSaysWhyOnItsCard() {
            editor.subtitleTasks = [{ token: "b", name: "b.mp4", active: false, stage: "失败",
                                      error: "提交任务失败：无法连接服务", progress: -1 },
                                    { token: "a", name: "a.mp4", active: false, stage: "已取消", error: "", progress: -1 }]
            var panel = makePanel()
            var failed = item(panel, "subtitleTask-0")
            var reason = Find.child(failed, "subtitleTaskError")
            verify(reason.visible)
            compare(reason.text, "提交任务失败：无法连接服务")
            compare(reason.textFormat, Text.PlainText)
            var text = Find.child(failed, "subtitleTaskText")
            verify(reason.y >= text.y + text.implicitHeight)
            compare(failed.height, text.implicitHeight + reason.implicitHeight + 3 + 14)
            verify(!Find.child(item(panel, "subtitleTask-1"), "subtitleTaskError").visible)
        }

        function test_theFooterGrowsBelow240Pixels() {
            var panel = makePanel()
            panel.width = 239
            compare(item(panel, "subtitleFooter").height, 66)
            compare(item(panel, "subtitleClearExisting").width, 129)
            panel.width = 240
            compare(item(panel, "subtitleFooter").height, 42)
            compare(item(panel, "subtitleClearExisting").y, 6)
        }
    }
}
