pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import QtQuick.Layouts
import Tesk
import "MusicForm.js" as MusicForm

// The library's music generation form: a mode, the texts and numbers it takes, a source and a
// reference recording; the editor runs the one job and reports it back through
// `musicGeneration`. The form keeps its inputs for as long as it exists.
Column {
    id: form

    objectName: "musicGenerationPanel"
    spacing: 8

    property url sourceFile: ""
    property url referenceFile: ""
    readonly property var modes: [
        { id: "simple", label: qsTr("描述生成"), hint: qsTr("根据描述构思曲风和歌词，也可生成纯音乐。") },
        { id: "text2music", label: qsTr("歌词与风格生成"), hint: qsTr("自定义歌词、配器和曲风，可导入参考音频。") },
        { id: "cover", label: qsTr("翻唱与风格转换"), hint: qsTr("保留源音频的结构，改变配器、曲风或歌词。") },
        { id: "repaint", label: qsTr("局部重绘"), hint: qsTr("按指定的起止时间重新生成一段音频。") },
        { id: "lego", label: qsTr("生成单个声部"), hint: qsTr("根据源音频生成一种乐器或人声。") },
        { id: "extract", label: qsTr("提取声部"), hint: qsTr("从混音中提取一种乐器或人声。") },
        { id: "complete", label: qsTr("补全配器"), hint: qsTr("在源音频基础上补全所选声部。") }
    ]
    readonly property string mode: modes[method.currentIndex] ? modes[method.currentIndex].id : "simple"
    readonly property bool sourceRequired: MusicForm.sourceRequired(mode)
    readonly property bool trackMode: MusicForm.trackMode(mode)
    readonly property bool promptMode: MusicForm.promptMode(mode)
    readonly property var task: Program.editor.musicGeneration || ({})
    readonly property bool running: task.active === true
    readonly property var languageCodes: MusicForm.languageCodes
    readonly property var languageNames: {
        var language = Program.i18n.language
        return languageCodes.map(function(code) {
            if (code === "")
                return qsTr("演唱语言自动")
            if (code === "yue")
                return qsTr("粤语")
            return MusicForm.nativeName(Qt.locale(code), code)
        })
    }
    readonly property var trackList: Program.i18n.language !== "" ? Program.editor.musicStemOptions() : []
    property var trackSelection: []
    // Where the form's own input errors are shown; the window the form is in unless set.
    property var toastHost: null

    function showToast(message) {
        var host = toastHost || Window.window
        if (host && typeof host.showToast === "function")
            host.showToast(message)
    }

    function chooseMode(index) {
        method.currentIndex = index
        trackSelection = []
    }

    // The non-blank number fields of the mode whose text their validator does not accept.
    function numbersAccepted() {
        var fields = [seedField]
        if (promptMode)
            fields.push(durationField, bpmField)
        if (mode === "repaint")
            fields.push(fromTimeField, toTimeField)
        return fields.every(function(field) { return field.text.trim() === "" || field.acceptableInput })
    }

    function submit() {
        if (!numbersAccepted()) {
            showToast(qsTr("请检查数值是否在允许范围内"))
            return false
        }
        var built = MusicForm.options({
            mode: mode,
            caption: captionField.text,
            lyrics: lyricsField.text,
            instrumental: instrumentalSwitch.checked,
            thinking: thinkingSwitch.checked,
            quality: qualityChoice.currentIndex,
            duration: durationField.text,
            bpm: bpmField.text,
            key: keyField.text,
            meter: meterChoice.currentIndex,
            language: languageChoice.currentIndex,
            strength: coverStrength.value,
            fromTime: fromTimeField.text,
            toTime: toTimeField.text,
            trackSelection: trackSelection,
            track: trackList[trackChoice.currentIndex] ? String(trackList[trackChoice.currentIndex][0]) : "",
            seed: seedField.text
        })
        if (built.error) {
            showToast(qsTr("调性格式示例：C major 或 A minor"))
            return false
        }
        Program.editor.generateMusic(built.options, sourceRequired ? sourceFile : "", referenceFile)
        return true
    }

    // A one-line input: rounded, dark, 30 px high. Its hint narrows its type to show whole in a
    // half-width field rather than being cut short.
    component FormField: TextField {
        id: field

        property string hint: ""

        width: parent.width
        height: 30
        leftPadding: 8
        rightPadding: 8
        selectByMouse: true
        color: Tone.textSoft
        font.pixelSize: Tone.px(11)
        background: Rectangle {
            radius: 6
            color: Tone.entryWell
            border.color: field.activeFocus ? Tone.accentLine : Tone.lineQuiet
        }

        Text {
            objectName: field.objectName + "Hint"
            x: field.leftPadding
            width: field.width - field.leftPadding - field.rightPadding
            height: field.height
            visible: !field.length && !field.preeditText
            text: field.hint
            textFormat: Text.PlainText
            verticalAlignment: Text.AlignVCenter
            color: Tone.placeholder
            font.pixelSize: field.font.pixelSize
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: Tone.px(8)
            elide: Text.ElideRight
        }
    }

    // A text area for longer texts.
    component FormArea: ScrollView {
        id: area

        property alias text: areaText.text
        property string placeholderText: ""

        width: parent.width
        background: Rectangle {
            radius: 6
            color: Tone.entryWell
            border.color: areaText.activeFocus ? Tone.accentLine : Tone.lineQuiet
        }

        TextArea {
            id: areaText
            wrapMode: TextArea.Wrap
            selectByMouse: true
            color: Tone.textSoft
            font.pixelSize: Tone.px(11)
            background: null

            // The hint wraps as the text does, where the control's own would be cut at one line.
            Text {
                x: areaText.leftPadding
                y: areaText.topPadding
                width: areaText.width - areaText.leftPadding - areaText.rightPadding
                visible: !areaText.length && !areaText.preeditText
                text: area.placeholderText
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Tone.placeholder
                font.pixelSize: areaText.font.pixelSize
            }
        }
    }

    // A choice among labels: a 30 px button with the chosen label, and a list below it.
    component FormChoice: Button {
        id: choice

        property var labels: []
        property int currentIndex: 0
        signal activated(int index)

        width: parent.width
        height: 30
        leftPadding: 8
        rightPadding: 8
        font.pixelSize: Tone.px(12)
        onClicked: list.opened ? list.close() : list.open()

        // The label takes the width the arrow leaves; laid out, not anchored to the arrow's id, so
        // that the button's content stays deferred.
        contentItem: RowLayout {
            spacing: 0

            Text {
                Layout.fillWidth: true
                text: choice.labels[choice.currentIndex] !== undefined ? String(choice.labels[choice.currentIndex]) : ""
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font: choice.font
                color: choice.enabled ? Tone.labelSoft : Tone.disabledLabel
            }
            Text {
                text: list.opened ? "▴" : "▾"
                font: choice.font
                color: Tone.menuMark
            }
        }

        background: Rectangle {
            radius: 6
            color: choice.down ? Tone.controlPressed : Tone.control
            border.color: Tone.line
        }

        Popup {
            id: list
            objectName: choice.objectName + "List"
            y: choice.height + 3
            width: choice.width
            height: Math.min(300, choice.labels.length * 30 + 12)
            padding: 6
            closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutsideParent

            PopupHoverGuard {
                popup: list
                anchor: choice
            }

            background: Rectangle {
                radius: 8
                color: Tone.panel
                border.color: Tone.lineSoft
            }

            contentItem: ListView {
                clip: true
                model: choice.labels
                boundsBehavior: Flickable.StopAtBounds

                delegate: ChoiceListEntry {
                    objectName: choice.objectName + "-" + index
                    width: ListView.view.width
                    current: index === choice.currentIndex
                    onClicked: {
                        list.close()
                        choice.currentIndex = index
                        choice.activated(index)
                    }
                }
            }
        }
    }

    // A file chooser row: the button, the chosen file's name and a button that clears it.
    component FileRow: Row {
        id: fileRow

        property string buttonText: ""
        property url file: ""
        signal choose()
        signal cleared()

        width: parent.width
        spacing: 6

        InspectorActionButton {
            id: chooseButton
            objectName: fileRow.objectName + "Choose"
            text: fileRow.buttonText
            onClicked: fileRow.choose()
        }
        Text {
            objectName: fileRow.objectName + "Name"
            width: fileRow.width - chooseButton.width - clearButton.width - 2 * fileRow.spacing
            anchors.verticalCenter: parent.verticalCenter
            text: MusicForm.fileName(fileRow.file)
            textFormat: Text.PlainText
            elide: Text.ElideMiddle
            color: Tone.hint
            font.pixelSize: Tone.px(11)
        }
        InspectorActionButton {
            id: clearButton
            objectName: fileRow.objectName + "Clear"
            width: 28
            visible: String(fileRow.file) !== ""
            text: "×"
            onClicked: fileRow.cleared()
        }
    }

    component FormLabel: Text {
        width: parent.width
        wrapMode: Text.Wrap
        color: Tone.mutedLight
        font.pixelSize: Tone.px(11)
    }

    ScrollView {
        id: scroll
        objectName: "musicGenerationScroll"
        width: form.width
        height: form.height - footer.height - form.spacing
        clip: true
        contentWidth: availableWidth

        Column {
            id: inputs
            objectName: "musicGenerationInputs"
            width: scroll.availableWidth
            spacing: 7
            enabled: !form.running

            FormLabel { text: qsTr("生成方式") }

            FormChoice {
                id: method
                objectName: "musicGenerationMethod"
                labels: form.modes.map(function(entry) { return entry.label })
                onActivated: index => form.chooseMode(index)
            }

            FormLabel {
                objectName: "musicGenerationHint"
                text: form.modes[method.currentIndex] ? form.modes[method.currentIndex].hint : ""
            }

            FileRow {
                objectName: "musicSource"
                visible: form.sourceRequired
                buttonText: qsTr("选择源音频")
                file: form.sourceFile
                onChoose: sourceDialog.open()
                onCleared: form.sourceFile = ""
            }

            FileRow {
                objectName: "musicReference"
                buttonText: qsTr("参考音频（可选）")
                file: form.referenceFile
                onChoose: referenceDialog.open()
                onCleared: form.referenceFile = ""
            }

            FormArea {
                id: captionField
                objectName: "musicGenerationPrompt"
                visible: form.mode !== "extract"
                height: 70
                placeholderText: qsTr("描述风格、情绪、乐器或希望生成的内容")
            }

            PanelSwitch {
                id: instrumentalSwitch
                objectName: "musicInstrumental"
                width: parent.width
                visible: form.promptMode
                text: qsTr("纯音乐")
            }

            FormArea {
                id: lyricsField
                objectName: "musicLyrics"
                visible: MusicForm.lyricsShown(form.mode, instrumentalSwitch.checked)
                height: 84
                placeholderText: qsTr("歌词（可选）")
            }

            Row {
                objectName: "musicCoverRow"
                width: parent.width
                spacing: 6
                visible: form.mode === "cover"

                Text {
                    id: strengthLabel
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTr("源音频影响")
                    color: Tone.mutedLight
                    font.pixelSize: Tone.px(11)
                }
                Slider {
                    id: coverStrength
                    objectName: "musicCoverStrength"
                    width: parent.width - strengthLabel.width - strengthValue.width - 2 * parent.spacing
                    from: 0
                    to: 100
                    stepSize: 1
                    value: 80
                }
                Text {
                    id: strengthValue
                    width: 36
                    anchors.verticalCenter: parent.verticalCenter
                    text: Math.round(coverStrength.value) + "%"
                    color: Tone.labelSoft
                    font.pixelSize: Tone.px(11)
                }
            }

            Row {
                objectName: "musicRepaintRow"
                width: parent.width
                spacing: 6
                visible: form.mode === "repaint"

                FormField {
                    id: fromTimeField
                    objectName: "musicFromTime"
                    width: (parent.width - parent.spacing) / 2
                    text: "0"
                    hint: qsTr("开始（秒）")
                    validator: DoubleValidator {
                        bottom: 0
                        top: 600
                        decimals: 2
                        notation: DoubleValidator.StandardNotation
                        locale: "C"
                    }
                }
                FormField {
                    id: toTimeField
                    objectName: "musicToTime"
                    width: (parent.width - parent.spacing) / 2
                    hint: qsTr("结束（秒）")
                    validator: fromTimeField.validator
                }
            }

            FormChoice {
                id: trackChoice
                objectName: "musicTrack"
                visible: form.trackMode && form.mode !== "complete"
                labels: form.trackList.map(function(entry) { return entry[1] })
            }

            Grid {
                objectName: "musicTrackGrid"
                width: parent.width
                columns: 2
                visible: form.mode === "complete"

                Repeater {
                    model: form.trackList

                    OptionCheck {
                        required property var modelData

                        objectName: "musicTrack-" + modelData[0]
                        width: parent.width / 2
                        text: String(modelData[1])
                        checked: form.trackSelection.indexOf(modelData[0]) >= 0
                        onToggled: {
                            form.trackSelection = MusicForm.withTrack(form.trackSelection, modelData[0], checked)
                            checked = Qt.binding(() => form.trackSelection.indexOf(modelData[0]) >= 0)
                        }
                    }
                }
            }

            Row {
                objectName: "musicTimingRow"
                width: parent.width
                spacing: 6
                visible: form.promptMode

                FormField {
                    id: durationField
                    objectName: "musicDuration"
                    width: (parent.width - parent.spacing) / 2
                    hint: qsTr("时长（10–600 秒）")
                    validator: IntValidator { bottom: 10; top: 600 }
                }
                FormField {
                    id: bpmField
                    objectName: "musicBpm"
                    width: (parent.width - parent.spacing) / 2
                    hint: qsTr("速度（30–300 BPM）")
                    validator: IntValidator { bottom: 30; top: 300 }
                }
            }

            Row {
                objectName: "musicKeyRow"
                width: parent.width
                spacing: 6
                visible: form.promptMode

                FormField {
                    id: keyField
                    objectName: "musicKey"
                    width: (parent.width - parent.spacing) / 2
                    hint: qsTr("调性（如 C major）")
                }
                FormChoice {
                    id: meterChoice
                    objectName: "musicMeter"
                    width: (parent.width - parent.spacing) / 2
                    labels: [qsTr("节拍自动"), "2/4", "3/4", "4/4", "6/8"]
                }
            }

            FormChoice {
                id: languageChoice
                objectName: "musicLanguage"
                visible: form.promptMode && !instrumentalSwitch.checked
                labels: form.languageNames
            }

            PanelSwitch {
                id: thinkingSwitch
                objectName: "musicThinking"
                width: parent.width
                visible: form.mode === "text2music"
                checked: true
                text: qsTr("智能构思")
            }

            Row {
                objectName: "musicQualityRow"
                width: parent.width
                spacing: 6

                FormChoice {
                    id: qualityChoice
                    objectName: "musicQuality"
                    width: (parent.width - parent.spacing) / 2
                    visible: !form.trackMode
                    labels: [qsTr("速度优先"), qsTr("质量优先")]
                }
                FormField {
                    id: seedField
                    objectName: "musicSeed"
                    width: qualityChoice.visible ? (parent.width - parent.spacing) / 2 : parent.width
                    hint: qsTr("随机种子（可选）")
                    validator: IntValidator { bottom: 0; top: 2147483647 }
                }
            }
        }
    }

    Column {
        id: footer
        width: form.width
        spacing: 6

        Text {
            objectName: "musicGenerationStage"
            width: parent.width
            visible: form.running
            text: String(form.task.stage || "")
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: Tone.hint
            font.pixelSize: Tone.px(11)
        }

        TaskProgressBar {
            objectName: "musicGenerationProgress"
            width: parent.width
            visible: form.running
            indeterminate: !(Number(form.task.progress) >= 0)
            value: Math.max(0, Number(form.task.progress) || 0)
        }

        Row {
            width: parent.width
            spacing: 6

            InspectorActionButton {
                objectName: "submitMusicGeneration"
                width: parent.width - (cancelButton.visible ? cancelButton.width + parent.spacing : 0)
                enabled: !form.running
                text: qsTr("提交音乐生成")
                onClicked: form.submit()
            }
            InspectorActionButton {
                id: cancelButton
                objectName: "cancelMusicGeneration"
                visible: form.running
                text: qsTr("取消")
                onClicked: Program.editor.cancelMusicGeneration()
            }
        }
    }

    DarkFileDialog {
        id: sourceDialog
        objectName: "musicSourceDialog"
        title: qsTr("选择源音频")
        fileMode: FileDialog.OpenFile
        nameFilters: [qsTr("音频文件 (*.wav *.mp3 *.flac *.m4a *.ogg *.opus *.aac)")]
        // Only a local file goes to the editor.
        onAccepted: {
            if (String(selectedFile).indexOf("file:") === 0)
                form.sourceFile = selectedFile
        }
    }

    DarkFileDialog {
        id: referenceDialog
        objectName: "musicReferenceDialog"
        title: qsTr("选择参考音频")
        fileMode: FileDialog.OpenFile
        nameFilters: sourceDialog.nameFilters
        onAccepted: {
            if (String(selectedFile).indexOf("file:") === 0)
                form.referenceFile = selectedFile
        }
    }
}
