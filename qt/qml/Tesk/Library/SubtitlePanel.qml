pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import Tesk
import "SubtitlePage.js" as SubtitlePage

// The library's subtitle category: cues made by hand, subtitle files in and out, and the
// recognition of the whole timeline with its options and tasks. Every option lives in the
// project and is read back from the editor, so an undo shows at once.
Item {
    id: panel

    objectName: "subtitlePanel"

    readonly property var options: Program.editor.subtitleOptions || ({})
    readonly property var vocabulary: Array.isArray(options.vocabulary) ? options.vocabulary : []
    readonly property var languageCodes: ["auto"].concat(Program.i18n.languages.map(function(entry) { return entry.code }))
    readonly property var languageNames: {
        // Read so that the names follow a change of interface language.
        var language = Program.i18n.language
        return [qsTr("自动检测语言")].concat(Program.i18n.languages.map(function(entry) { return panel.languageName(entry) }))
    }
    property int page: 0
    property bool addingWord: false
    readonly property bool editingText: vocabularyInput.activeFocus
    readonly property var taskCards: SubtitlePage.cards(Program.editor.subtitleTasks)
    readonly property bool wide: width >= 240

    function languageName(entry) {
        switch (entry.code) {
        case "zh": return qsTr("中文")
        case "zh-TW": return qsTr("繁体中文")
        case "en": return qsTr("英文")
        case "ja": return qsTr("日语")
        case "ko": return qsTr("韩语")
        case "fr": return qsTr("法语")
        case "de": return qsTr("德语")
        case "es": return qsTr("西班牙语")
        case "pt": return qsTr("葡萄牙语")
        case "ru": return qsTr("俄语")
        case "ar": return qsTr("阿拉伯语")
        case "hi": return qsTr("印地语")
        case "id": return qsTr("印尼语")
        case "it": return qsTr("意大利语")
        case "tr": return qsTr("土耳其语")
        case "vi": return qsTr("越南语")
        }
        return String(entry.name)
    }

    function addWord() {
        if (!addButton.enabled)
            return
        Program.editor.setSubtitleOption("vocabulary", SubtitlePage.withWord(vocabulary, vocabularyInput.text))
        closeWordRow()
    }

    function closeWordRow() {
        vocabularyInput.text = ""
        vocabularyInput.focus = false
        addingWord = false
    }

    // The page's push button: a rounded fill, lighter while pressed, with a border.
    // A button of the page; where its place is fixed by a width, that width grows to its label
    // (longer in some languages) rather than cutting it.
    component PageButton: Button {
        id: pageButton

        implicitHeight: 28
        padding: 4
        font.pixelSize: Tone.px(11)

        contentItem: Text {
            text: pageButton.text
            textFormat: Text.PlainText
            font: pageButton.font
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
            color: pageButton.enabled ? Tone.labelSoft : Tone.disabledLabel
        }

        background: Rectangle {
            radius: 6
            color: pageButton.down ? Tone.controlPressed : Tone.control
            border.color: Tone.line
        }
    }

    // One recognition option: a switch over the row with its help hint at the row's far end
    // from the switch (the right end, the left right to left).
    component RecognitionSwitch: PanelSwitch {
        id: check

        property string optionKey: ""
        property string helpKey: optionKey

        x: 12
        width: parent.width - 24
        leftPadding: mirrored ? 24 : 0
        rightPadding: mirrored ? 0 : 24
        checked: (Program.editor.subtitleOptions || {})[optionKey] === true
        onToggled: {
            Program.editor.setSubtitleOption(optionKey, checked)
            // The switch shows the stored option, also when the editor refused the change.
            checked = Qt.binding(function() { return (Program.editor.subtitleOptions || {})[check.optionKey] === true })
        }

        HelpHint {
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            helpKey: check.helpKey
            label: check.text
        }
    }

    // A language choice: its button shows the chosen name, its menu every name from `first`.
    component LanguageButton: Button {
        id: languageButton

        property string optionKey: ""
        property var codes: []
        property var names: []
        property int chosen: 0
        property int first: 0
        property string menuName: ""

        x: 12
        width: parent.width - 24
        implicitHeight: 28
        font.pixelSize: Tone.px(11)
        text: (names[chosen] || "") + "  ▾"
        onClicked: languageMenu.toggleFrom(languageButton)

        contentItem: Text {
            text: languageButton.text
            font: languageButton.font
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
            color: Tone.labelSoft
        }

        background: Rectangle {
            radius: 5
            color: languageButton.down ? Tone.controlPressed : Tone.control
            border.color: Tone.line
        }

        DarkMenu {
            id: languageMenu
            objectName: languageButton.menuName
            width: languageButton.width

            Instantiator {
                model: Math.max(0, languageButton.names.length - languageButton.first)
                onObjectAdded: (index, object) => languageMenu.insertItem(index, object)
                onObjectRemoved: (index, object) => languageMenu.removeItem(object)

                delegate: DarkMenuItem {
                    id: languageRow

                    required property int index
                    readonly property int position: index + languageButton.first

                    objectName: languageButton.menuName + "-" + languageButton.codes[position]
                    text: languageButton.names[position] || ""
                    checkable: true
                    checked: position === languageButton.chosen
                    onTriggered: {
                        Program.editor.setSubtitleOption(languageButton.optionKey, languageButton.codes[position])
                        // The mark follows the stored option, not the press.
                        checked = Qt.binding(function() { return languageRow.position === languageButton.chosen })
                    }
                }
            }
        }
    }

    Column {
        anchors.fill: parent
        spacing: 4

        TabBar {
            id: tabs
            objectName: "subtitlePageTabs"
            width: parent.width
            height: 28
            currentIndex: panel.page
            onCurrentIndexChanged: panel.page = currentIndex
            background: null

            InspectorTabButton {
                objectName: "subtitlePageTab-0"
                text: qsTr("新建字幕")
                width: tabs.width / 2
                firstTab: true
            }
            InspectorTabButton {
                objectName: "subtitlePageTab-1"
                text: qsTr("智能识别")
                width: tabs.width / 2
                lastTab: true
            }
        }

        Item {
            id: pane
            objectName: "subtitleRecognitionPane"
            width: parent.width
            height: parent.height - tabs.height - parent.spacing

            Column {
                objectName: "subtitleManualPage"
                visible: panel.page === 0
                anchors.fill: parent
                anchors.margins: 12
                spacing: 8

                PageButton {
                    objectName: "newManualSubtitle"
                    width: parent.width
                    text: qsTr("新建字幕")
                    onClicked: Program.editor.newManualSubtitle()
                }
                PageButton {
                    objectName: "importSrt"
                    width: parent.width
                    text: qsTr("导入本地字幕（SRT / LRC / ASS）")
                    onClicked: importDialog.open()
                }
                PageButton {
                    objectName: "exportSrt"
                    width: parent.width
                    text: qsTr("导出 SRT")
                    enabled: (Program.editor.textClips || []).length > 0
                    onClicked: exportDialog.open()
                }
            }

            Item {
                objectName: "subtitleRecognitionPage"
                visible: panel.page === 1
                anchors.fill: parent

                ScrollView {
                    id: scroll
                    objectName: "subtitleRecognitionScroll"
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.top: parent.top
                    anchors.bottom: footer.top
                    clip: true
                    contentWidth: availableWidth

                    Column {
                        width: scroll.availableWidth
                        spacing: 10

                        // Starts 12 px in from the reading side.
                        Row {
                            objectName: "subtitleSourceLanguageTitle"
                            x: LayoutMirroring.enabled ? parent.width - width - 12 : 12
                            spacing: 4

                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                text: qsTr("源语言")
                                color: Tone.mutedLight
                                font.pixelSize: Tone.px(11)
                            }
                            HelpHint {
                                anchors.verticalCenter: parent.verticalCenter
                                helpKey: "sourceLanguage"
                                label: qsTr("源语言")
                            }
                        }

                        LanguageButton {
                            objectName: "subtitleSourceLanguage"
                            menuName: "subtitleLanguageMenu"
                            optionKey: "sourceLanguage"
                            codes: panel.languageCodes
                            names: panel.languageNames
                            chosen: SubtitlePage.position(panel.languageCodes, panel.options.sourceLanguage, 0)
                        }

                        Item {
                            x: 12
                            width: parent.width - 24
                            height: 25

                            // The title at the row's start, the button at its end: anchored,
                            // they trade sides right to left, and the title gives way to the button.
                            Row {
                                anchors.left: parent.left
                                anchors.verticalCenter: parent.verticalCenter
                                spacing: 4

                                Text {
                                    objectName: "subtitleVocabularyTitle"
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: Math.min(implicitWidth, Math.max(0, parent.parent.width - addVocabulary.width
                                                                                - vocabularyHint.width - 12))
                                    text: qsTr("自定义词汇识别")
                                    elide: Text.ElideRight
                                    color: Tone.mutedLight
                                    font.pixelSize: Tone.px(11)
                                }
                                HelpHint {
                                    id: vocabularyHint
                                    anchors.verticalCenter: parent.verticalCenter
                                    helpKey: "vocabulary"
                                    label: qsTr("自定义词汇识别")
                                }
                            }

                            PageButton {
                                id: addVocabulary
                                objectName: "addSubtitleVocabulary"
                                anchors.right: parent.right
                                width: Math.max(44, implicitWidth)
                                height: 25
                                text: qsTr("新增")
                                onClicked: {
                                    panel.addingWord = true
                                    vocabularyInput.forceActiveFocus()
                                }
                            }
                        }

                        Row {
                            objectName: "subtitleVocabularyRow"
                            x: 12
                            width: parent.width - 24
                            spacing: 4
                            visible: panel.addingWord

                            TextField {
                                id: vocabularyInput
                                objectName: "subtitleVocabularyInput"
                                width: parent.width - addButton.width - cancelButton.width - 2 * parent.spacing
                                height: 28
                                maximumLength: SubtitlePage.maxWordLength
                                placeholderText: qsTr("人名、品牌或专业词汇")
                                placeholderTextColor: Tone.placeholder
                                color: Tone.textSoft
                                font.pixelSize: Tone.px(11)
                                selectByMouse: true
                                onAccepted: panel.addWord()
                                background: Rectangle {
                                    radius: 5
                                    color: Tone.entryWell
                                    border.color: vocabularyInput.activeFocus ? Tone.accentLine : Tone.lineQuiet
                                }
                            }
                            PageButton {
                                id: addButton
                                objectName: "confirmSubtitleVocabulary"
                                width: Math.max(44, implicitWidth)
                                height: 26
                                text: qsTr("添加")
                                enabled: vocabularyInput.text.trim().length > 0
                                         && panel.vocabulary.length < SubtitlePage.maxWords
                                onClicked: panel.addWord()
                            }
                            PageButton {
                                id: cancelButton
                                objectName: "cancelSubtitleVocabulary"
                                width: Math.max(44, implicitWidth)
                                height: 26
                                text: qsTr("取消")
                                onClicked: panel.closeWordRow()
                            }
                        }

                        Flow {
                            x: 12
                            width: parent.width - 24
                            spacing: 4
                            visible: panel.vocabulary.length > 0

                            Repeater {
                                model: panel.vocabulary

                                PageButton {
                                    required property string modelData
                                    required property int index

                                    objectName: "subtitleVocabularyWord-" + index
                                    height: 24
                                    font.pixelSize: Tone.px(10)
                                    text: modelData + " ×"
                                    onClicked: Program.editor.setSubtitleOption("vocabulary",
                                                                        SubtitlePage.withoutWord(panel.vocabulary, modelData))
                                }
                            }
                        }

                        RecognitionSwitch {
                            objectName: "subtitleTranslate"
                            optionKey: "translate"
                            text: qsTr("翻译语言")
                        }

                        LanguageButton {
                            objectName: "subtitleTargetLanguage"
                            menuName: "subtitleTargetLanguageMenu"
                            optionKey: "targetLanguage"
                            codes: panel.languageCodes
                            names: panel.languageNames
                            visible: panel.options.translate === true
                            first: 1
                            chosen: SubtitlePage.position(panel.languageCodes, panel.options.targetLanguage, 1, "auto")
                        }

                        RecognitionSwitch {
                            objectName: "subtitleHighlight"
                            optionKey: "highlight"
                            text: qsTr("智能划重点")
                        }

                        RecognitionSwitch {
                            id: fillerSwitch
                            objectName: "subtitleRemoveFillers"
                            optionKey: "removeFillers"
                            text: qsTr("智能去水词")
                            hoverEnabled: true
                            ToolTip.visible: hovered
                            ToolTip.delay: 300
                            ToolTip.text: qsTr("过滤独立语气词与填充语；仅修改字幕文字，不裁剪声音")
                        }

                        RecognitionSwitch {
                            objectName: "subtitleRemovePunctuation"
                            optionKey: "removePunctuation"
                            text: qsTr("取消标点符号")
                        }

                        Text {
                            x: 12
                            width: parent.width - 24
                            text: qsTr("识别整条时间线的可听素材，每个来源使用独立字幕轨道；点击字幕后在右侧校对。")
                            wrapMode: Text.Wrap
                            color: Tone.mutedLight
                            font.pixelSize: Tone.px(10)
                        }

                        Repeater {
                            model: panel.taskCards

                            Rectangle {
                                id: card

                                required property var modelData
                                required property int index
                                readonly property bool active: modelData.active === true
                                readonly property string error: String(modelData.error || "")

                                objectName: "subtitleTask-" + index
                                x: 12
                                width: parent.width - 24
                                height: cardText.implicitHeight + (reasonText.visible ? reasonText.implicitHeight + 3 : 0)
                                        + (active ? 34 : 14)
                                radius: 5
                                color: Tone.color("#252b33")
                                border.color: error !== "" ? Tone.color("#7a3c43") : Tone.color("#3a434e")

                                Text {
                                    id: cardText
                                    objectName: "subtitleTaskText"
                                    x: 8
                                    y: 7
                                    width: parent.width - 16
                                    text: SubtitlePage.cardText(card.modelData)
                                    textFormat: Text.PlainText
                                    wrapMode: Text.Wrap
                                    color: card.error !== "" ? Tone.color("#f08c8c") : Tone.color("#cdd5df")
                                    font.pixelSize: Tone.px(11)
                                }

                                // Why the task failed, on the card itself.
                                Text {
                                    id: reasonText
                                    objectName: "subtitleTaskError"
                                    x: 8
                                    y: cardText.y + cardText.implicitHeight + 3
                                    width: parent.width - 16
                                    visible: card.error !== ""
                                    text: {
                                        // Read so that the reason follows a change of interface language.
                                        var language = Program.i18n.language
                                        return card.error === "" ? "" : Program.i18n.text(card.error)
                                    }
                                    textFormat: Text.PlainText
                                    wrapMode: Text.Wrap
                                    color: Tone.color("#f08c8c")
                                    font.pixelSize: Tone.px(10)
                                }

                                MouseArea {
                                    id: cardHover
                                    anchors.fill: parent
                                    hoverEnabled: true
                                    acceptedButtons: Qt.NoButton
                                }

                                ToolTip {
                                    visible: cardHover.containsMouse && card.error !== ""
                                    delay: 300
                                    contentItem: Text {
                                        text: reasonText.text
                                        textFormat: Text.PlainText
                                        wrapMode: Text.Wrap
                                        color: Tone.textSoft
                                        font.pixelSize: Tone.px(11)
                                    }
                                    background: Rectangle {
                                        radius: 5
                                        color: Tone.color("#262d35")
                                        border.color: Tone.lineHover
                                    }
                                }

                                PageButton {
                                    objectName: "cancelSubtitleTask"
                                    visible: card.active
                                    anchors.right: parent.right
                                    anchors.bottom: parent.bottom
                                    anchors.margins: 5
                                    height: 22
                                    text: qsTr("取消")
                                    onClicked: Program.editor.cancelSubtitle(card.modelData.token)
                                }
                            }
                        }

                        Item {
                            width: 1
                            height: 4
                        }
                    }
                }

                Item {
                    id: footer
                    objectName: "subtitleFooter"
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    height: panel.wide ? 42 : 66

                    RecognitionSwitch {
                        objectName: "subtitleClearExisting"
                        optionKey: "clearExisting"
                        // At the reading side, the start button at the other.
                        x: LayoutMirroring.enabled ? parent.width - width - 10 : 10
                        y: panel.wide ? 6 : 1
                        width: Math.max(120, panel.width - 110)
                        text: qsTr("清空已有字幕")
                    }

                    PageButton {
                        id: startButton
                        objectName: "startSubtitleRecognition"
                        anchors.right: parent.right
                        anchors.rightMargin: 10
                        anchors.bottom: parent.bottom
                        anchors.bottomMargin: panel.wide ? 7 : 6
                        height: 27
                        font.pixelSize: Tone.px(11)
                        text: qsTr("开始识别")
                        enabled: Program.editor.canRecognizeTimelineSubtitles === true
                        hoverEnabled: true
                        ToolTip.visible: hovered
                        ToolTip.delay: 300
                        ToolTip.text: qsTr("识别时间线中未静音、可听的素材；单片段最长 30 分钟")
                        onClicked: Program.editor.recognizeSubtitles(true)
                    }
                }
            }
        }
    }

    DarkFileDialog {
        id: importDialog
        objectName: "subtitleImportDialog"
        title: qsTr("导入字幕")
        fileMode: FileDialog.OpenFile
        nameFilters: [qsTr("字幕文件 (*.srt *.lrc *.ass)")]
        onAccepted: Program.editor.importSubtitles(selectedFile)
    }

    DarkFileDialog {
        id: exportDialog
        objectName: "subtitleExportDialog"
        title: qsTr("导出字幕")
        fileMode: FileDialog.SaveFile
        defaultSuffix: "srt"
        nameFilters: [qsTr("字幕文件 (*.srt)")]
        onAccepted: Program.editor.exportSubtitles(selectedFile)
    }
}
