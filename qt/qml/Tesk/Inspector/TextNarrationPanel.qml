pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tesk

// Turns the selected texts into speech: a voice from the catalogue, or one cloned from a
// reference recording, read in the chosen language. The work runs as the editor's clip
// operations, so the bottom bar picks up running jobs again whenever the page comes back with
// the same texts selected.
ColumnLayout {
    id: page

    property string selectedVoice: ""
    property string gender: "all"
    property string age: "all"
    property string style: "all"
    // The languages the service reads come with the reference form, which reads the same ones.
    readonly property var languages: cloneForm.languages
    property string language: languages.some(function(entry) { return entry.id === Program.i18n.language }) ? Program.i18n.language : "zh"
    readonly property var filterRows: [
        { caption: qsTr("性别"), key: "gender",
          options: [{ id: "all", name: qsTr("全部") }, { id: "female", name: qsTr("女声") }, { id: "male", name: qsTr("男声") }] },
        { caption: qsTr("年龄"), key: "age",
          options: [{ id: "all", name: qsTr("全部") }, { id: "young", name: qsTr("青年") }, { id: "adult", name: qsTr("成年") },
                    { id: "elder", name: qsTr("老年") }] },
        { caption: qsTr("风格"), key: "style",
          options: [{ id: "all", name: qsTr("全部") }, { id: "natural", name: qsTr("自然") },
                    { id: "narration", name: qsTr("旁白") }, { id: "emotion", name: qsTr("情感") }] },
        { caption: qsTr("朗读语种"), key: "language", options: languages }
    ]
    readonly property bool cloneTab: tabs.currentIndex === 1
    readonly property var selectedIds: Program.editor.selectedTextIds || []
    // The running narration jobs of the selected texts, the one the bar reports and how far it is.
    readonly property var jobs: {
        var operations = Program.editor.clipOperations || {}
        return selectedIds.map(function(id) { return operations[id] }).filter(function(operation) {
            return operation !== undefined && operation !== null && operation.busy === true && operation.kind === "tts"
        })
    }
    readonly property var currentJob: {
        for (var i = 0; i < jobs.length; ++i) {
            if (Number(jobs[i].progress) >= 0)
                return jobs[i]
        }
        return jobs.length > 0 ? jobs[0] : null
    }
    readonly property real fraction: currentJob ? Math.min(1, Number(currentJob.progress)) : -1
    readonly property bool selectionBusy: {
        var operations = Program.editor.clipOperations || {}
        return selectedIds.some(function(id) {
            var operation = operations[id]
            return operation !== undefined && operation !== null && operation.busy === true
        })
    }
    readonly property string stageText: currentJob
        ? (jobs.length >= 2 ? qsTr("剩余 %1 项").arg(jobs.length) + " · " : "") + String(currentJob.stage || "") : ""
    readonly property bool canStart: (cloneTab ? cloneForm.ready : selectedVoice !== "") && selectedIds.length > 0
                                     && !Program.editor.busy && !selectionBusy

    objectName: "textNarrationPanel"
    spacing: 0

    function optionName(row, value) {
        for (var i = 0; i < row.options.length; ++i) {
            if (row.options[i].id === value)
                return String(row.options[i].name)
        }
        return qsTr("全部")
    }

    function filterValue(key) {
        return key === "gender" ? gender : key === "age" ? age : key === "style" ? style : language
    }

    function setFilter(key, value) {
        if (key === "gender")
            gender = value
        else if (key === "age")
            age = value
        else if (key === "style")
            style = value
        else
            language = value
    }

    function clearFilters() {
        gender = "all"
        age = "all"
        style = "all"
    }

    function start() {
        if (!canStart)
            return false
        if (cloneTab)
            return cloneForm.submit()
        return Program.editor.narrateText(selectedVoice, language)
    }

    TabBar {
        id: tabs
        objectName: "narrationTabs"
        Layout.fillWidth: true
        Layout.margins: 10
        background: null

        InspectorTabButton {
            objectName: "narrationVoiceTab"
            text: qsTr("音色库")
            firstTab: true
        }

        InspectorTabButton {
            objectName: "narrationCloneTab"
            text: qsTr("克隆音色")
            lastTab: true
        }
    }

    StackLayout {
        Layout.fillWidth: true
        Layout.fillHeight: true
        currentIndex: tabs.currentIndex

        ColumnLayout {
            spacing: 0

            RowLayout {
                Layout.fillWidth: true
                Layout.margins: 12
                spacing: 4

                InspectorActionButton {
                    objectName: "collapseVoiceSections"
                    Layout.preferredWidth: 26
                    text: "▴"
                    ToolTip.visible: hovered
                    ToolTip.text: qsTr("收起所有栏目")
                    onClicked: voiceSections.expandAll(false)
                }

                InspectorActionButton {
                    objectName: "expandVoiceSections"
                    Layout.preferredWidth: 26
                    text: "▾"
                    ToolTip.visible: hovered
                    ToolTip.text: qsTr("展开所有栏目")
                    onClicked: voiceSections.expandAll(true)
                }

                TextField {
                    id: voiceSearch
                    objectName: "voiceSearch"
                    Layout.fillWidth: true
                    Layout.minimumWidth: 0
                    implicitHeight: 28
                    placeholderText: qsTr("搜索音色")
                    selectByMouse: true
                    color: Tone.label
                    placeholderTextColor: Tone.mutedDark
                    font.pixelSize: Tone.px(11)
                    background: Rectangle {
                        radius: 6
                        color: Tone.night
                        border.color: Tone.slate
                    }
                }

                InspectorActionButton {
                    id: filterButton
                    objectName: "voiceFilterButton"
                    Layout.preferredWidth: 28
                    text: "☷"
                    onClicked: filterPopup.visible ? filterPopup.close() : filterPopup.open()

                    Popup {
                        id: filterPopup
                        objectName: "voiceFilterPopup"
                        x: filterButton.width - width
                        y: filterButton.height + 2
                        width: 245
                        padding: 10
                        enter: null
                        exit: null
                        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutsideParent

                        readonly property PopupHoverGuard hoverGuard: PopupHoverGuard {
                            popup: filterPopup
                            anchor: filterButton
                        }

                        background: Rectangle {
                            radius: 8
                            color: Tone.popup
                            border.color: Tone.popupLine
                        }

                        contentItem: ColumnLayout {
                            spacing: 8

                            Repeater {
                                model: page.filterRows

                                delegate: VoiceFilterRow {
                                    Layout.fillWidth: true
                                    chosen: page.filterValue(modelData.key)
                                    shown: page.optionName(modelData, chosen)
                                    onOptionChosen: option => page.setFilter(modelData.key, option)
                                }
                            }

                            InspectorButton {
                                objectName: "clearVoiceFilters"
                                Layout.fillWidth: true
                                text: qsTr("清除筛选")
                                onClicked: page.clearFilters()
                            }
                        }
                    }
                }
            }

            ScrollView {
                id: voiceScroll
                Layout.fillWidth: true
                Layout.fillHeight: true
                contentWidth: availableWidth
                // Never scrolls sideways: an idle bar would take the presses along the bottom edge.
                ScrollBar.horizontal.policy: ScrollBar.AlwaysOff
                clip: true

                ColumnLayout {
                    width: voiceScroll.availableWidth
                    spacing: 10

                    ResourceSections {
                        id: voiceSections
                        objectName: "narrationVoices"
                        Layout.fillWidth: true
                        Layout.leftMargin: 12
                        Layout.rightMargin: 12
                        kind: "voice"
                        showToolbar: false
                        suppliedQuery: voiceSearch.text
                        metadataFilters: ({ gender: page.gender, age: page.age, style: page.style })
                        selectedResourceId: page.selectedVoice
                        onActivated: resourceId => {
                            page.selectedVoice = resourceId
                            Program.editor.resources.download(resourceId)
                        }
                    }

                    Text {
                        Layout.fillWidth: true
                        Layout.leftMargin: 12
                        Layout.rightMargin: 12
                        Layout.bottomMargin: 12
                        text: qsTr("选择音色后，将所选文字分别生成音频，放在对应开始时间；字幕时长保持不变。支持中文、英文、日文、韩文等 10 种语言。")
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        color: Tone.color("#8e9fad")
                        font.pixelSize: Tone.px(10)
                    }
                }
            }
        }

        ScrollView {
            id: cloneScroll
            contentWidth: availableWidth
            // Never scrolls sideways: an idle bar would take the presses along the bottom edge.
            ScrollBar.horizontal.policy: ScrollBar.AlwaysOff
            clip: true

            VoiceReference {
                id: cloneForm
                objectName: "narrationVoiceReference"
                x: 12
                width: cloneScroll.availableWidth - 24
                audioMode: false
            }
        }
    }

    Rectangle {
        id: bottomBar
        objectName: "narrationBottomBar"
        Layout.fillWidth: true
        implicitHeight: Math.max(42, startButton.implicitHeight + 10)
        color: Tone.panelHeader

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 12
            anchors.rightMargin: 12
            spacing: 6

            Text {
                id: stage
                objectName: "narrationStage"
                Layout.fillWidth: true
                text: page.stageText
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: Tone.color("#d9e5ef")
                font.pixelSize: Tone.px(11)

                HoverHandler {
                    id: stageHover
                }

                // The stage comes from the service: shown as plain text, never as markup.
                ToolTip {
                    id: stageTip
                    objectName: "narrationStageTip"
                    visible: stage.truncated && stageHover.hovered
                    text: page.stageText
                    contentItem: Text {
                        text: stageTip.text
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font: stageTip.font
                        color: stageTip.palette.toolTipText
                    }
                }
            }

            Text {
                objectName: "narrationPercent"
                visible: page.fraction > 0
                text: Math.floor(page.fraction * 100) + "%"
                textFormat: Text.PlainText
                color: Tone.accent
                font.pixelSize: Tone.px(12)
            }

            InspectorButton {
                id: startButton
                objectName: "generateTextNarration"
                text: qsTr("开始朗读")
                enabled: page.canStart
                onClicked: page.start()
            }
        }

        Rectangle {
            id: strip
            objectName: "narrationProgress"

            // Runs from 0 to 1 again and again while the job reports no progress.
            property real phase
            readonly property bool sweeping: visible && page.fraction <= 0

            width: parent.width
            height: 3
            visible: page.currentJob !== null
            color: Tone.color("#425260")
            clip: true

            NumberAnimation on phase {
                from: 0
                to: 1
                duration: 1100
                loops: Animation.Infinite
                running: strip.sweeping
            }

            Rectangle {
                objectName: "narrationProgressBar"
                readonly property real sweepWidth: 0.24 * strip.width
                x: strip.sweeping ? strip.phase * (strip.width + sweepWidth) - sweepWidth : 0
                width: strip.sweeping ? sweepWidth : page.fraction * strip.width
                height: strip.height
                color: Tone.color("#64edbd")
            }
        }
    }
}
