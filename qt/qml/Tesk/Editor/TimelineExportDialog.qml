import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import QtQuick.Layouts
import Tesk
import "ExportOptions.js" as ExportOptions

// Exports the current timeline to up to four files that share one name and one folder. The
// controller checks the sign-in and validates; the dialog builds the option map, keeps the
// audio options consistent and waits for the check.
DarkDialog {
    id: dialog

    required property var host
    required property Item previewItem

    property var details: ({})
    property url folder
    property string outputName: ""
    property url previewSource
    property string notice: ""
    property bool capturing: false
    property bool submitted: false
    // Kept between openings: the dialog lives as long as its window.
    property var settings: ExportOptions.defaults()
    // The rates, bitrates and formats the export accepts.
    readonly property var optionTables: Program.editor.exportOptionTables()
    // Asked again whenever `settings` is replaced while shown, and at each opening.
    property var estimate: ({})
    property real settingLabelWidth: 100
    // Which option sections are unfolded, kept between openings like the options themselves.
    property var openSections: ({ video: true })

    function toggleSection(name) {
        var sections = Object.assign({}, openSections)
        sections[name] = !sections[name]
        openSections = sections
    }

    function widenSettingLabels(width) {
        settingLabelWidth = Math.max(settingLabelWidth, Math.min(Math.ceil(width), 170))
    }
    readonly property bool canStart: !Program.editor.exportVerifying && !Program.editor.exportJob.running
                                     && outputName.trim().length > 0 && ExportOptions.anySection(settings)

    function audioRates(format) { return ExportOptions.audioRates(optionTables, format) }
    function audioBits(format, rate) { return ExportOptions.audioBits(optionTables, format, rate) }
    function formatTime(milliseconds) { return ExportOptions.formatTime(milliseconds) }
    function sizeText(bytes) { return ExportOptions.sizeText(bytes) }
    function set(key, value) { settings = ExportOptions.set(optionTables, settings, key, value) }
    function refreshEstimate() { estimate = Program.editor.exportEstimate(settings) }

    function capture() {
        if (!opened || capturing || !previewItem)
            return
        capturing = true
        host.exportPreviewCapturing = true
        grabTurn.start()
    }

    function finishCapture() {
        capturing = false
        host.exportPreviewCapturing = false
    }

    function start() {
        notice = ""
        submitted = Program.editor.exportTimeline(folder, outputName, settings) && Program.editor.exportVerifying
    }

    objectName: "timelineExportDialog"
    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    title: qsTr("导出")
    padding: 0
    topInset: 0
    bottomInset: 0
    leftInset: 0
    rightInset: 0
    spacing: 0
    width: Math.min(1080, host.width - 32)
    height: Math.min(760, host.height - 32)
    footer: Item { implicitHeight: 0 }

    onAboutToShow: {
        details = Program.editor.exportDetails()
        folder = details.folder
        outputName = details.name
        set("frameRate", details.fps)
        refreshEstimate()
        notice = ""
        previewTimer.restart()
    }
    onSettingsChanged: {
        if (visible)
            refreshEstimate()
    }
    onClosed: {
        previewTimer.stop()
        if (submitted) {
            submitted = false
            Program.editor.cancelExportVerification()
        }
    }

    Timer {
        id: previewTimer
        interval: 100
        onTriggered: dialog.capture()
    }

    // One event-loop turn later, so the host has hidden its overlays before the grab.
    Timer {
        id: grabTurn
        interval: 0
        onTriggered: {
            var started = dialog.previewItem && dialog.previewItem.grabToImage(function(result) {
                dialog.previewSource = result.url
                dialog.finishCapture()
            })
            if (!started)
                dialog.finishCapture()
        }
    }

    // A refusal for want of a sign-in ends with the sign-in.
    property bool signedIn: Program.editor.account ? Program.editor.account.loggedIn === true : false
    onSignedInChanged: {
        if (signedIn)
            notice = ""
    }

    Connections {
        target: Program.editor
        function onPreviewChanged() {
            if (dialog.opened && !previewTimer.running)
                previewTimer.start()
        }
        function onError(message) {
            if (dialog.opened)
                dialog.notice = Program.i18n.text(message)
        }
        function onTimelineExportStarted() {
            if (dialog.submitted) {
                dialog.submitted = false
                dialog.close()
            }
        }
        function onExportVerificationChanged() {
            if (!Program.editor.exportVerifying)
                dialog.submitted = false
        }
    }

    DarkFolderDialog {
        id: folderPicker
        title: qsTr("导出位置")
        currentFolder: dialog.folder
        onAccepted: dialog.folder = selectedFolder
    }

    component Setting: RowLayout {
        property string label: ""
        spacing: 8
        Layout.fillWidth: true

        Text {
            objectName: "exportSettingLabel"
            text: parent.label
            textFormat: Text.PlainText
            color: Tone.color("#aebbc8")
            font.pixelSize: Tone.px(12)
            elide: Text.ElideRight
            Layout.preferredWidth: dialog.settingLabelWidth
            // The widest label, up to a third of the options' column, sets the column of every row.
            onImplicitWidthChanged: dialog.widenSettingLabels(implicitWidth)
            Component.onCompleted: dialog.widenSettingLabels(implicitWidth)
        }
    }

    component Field: TextField {
        implicitHeight: 30
        Layout.fillWidth: true
        color: Tone.text
        selectByMouse: true
        background: Rectangle {
            radius: 6
            color: Tone.nightSoft
            border.color: parent.activeFocus ? Tone.accent : Tone.color("#485461")
        }
    }

    component Choice: ComboBox {
        id: choice

        property string field: ""
        property var items: []

        implicitHeight: 30
        Layout.fillWidth: true
        model: items
        textRole: "label"
        valueRole: "value"
        currentIndex: ExportOptions.choiceIndex(items, dialog.settings[field])
        font.pixelSize: Tone.px(12)
        leftPadding: 9
        rightPadding: 22
        onActivated: index => dialog.set(field, items[index].value)

        contentItem: Text {
            text: choice.displayText
            textFormat: Text.PlainText
            font: choice.font
            color: choice.enabled ? Tone.text : Tone.color("#697580")
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
        }
        indicator: Text {
            x: choice.width - width - 9
            anchors.verticalCenter: parent.verticalCenter
            text: choice.popup.visible ? "▴" : "▾"
            color: Tone.color("#a8b8c6")
        }
        background: Rectangle {
            radius: 6
            color: Tone.color("#29323b")
            border.color: choice.activeFocus ? Tone.accent : Tone.color("#485461")
        }
        delegate: ItemDelegate {
            required property var modelData
            required property int index

            width: choice.width - 10
            height: 30
            highlighted: choice.highlightedIndex === index
            contentItem: Text {
                text: (index === choice.currentIndex ? "✓  " : "    ") + modelData.label
                textFormat: Text.PlainText
                font.pixelSize: Tone.px(12)
                color: Tone.text
                verticalAlignment: Text.AlignVCenter
            }
            background: Rectangle {
                radius: 4
                color: parent.highlighted ? Tone.color("#42574f") : "transparent"
            }
        }
        popup: Popup {
            y: choice.height + 3
            width: choice.width
            padding: 5
            height: Math.min(300, listView.contentHeight + 10)

            contentItem: ListView {
                id: listView
                clip: true
                implicitHeight: contentHeight
                model: choice.popup.visible ? choice.delegateModel : null
                currentIndex: choice.highlightedIndex
                ScrollIndicator.vertical: ScrollIndicator {}
            }
            background: Rectangle {
                radius: 7
                color: Tone.color("#2b333d")
                border.color: Tone.lineStrong
            }

            PopupHoverGuard {
                popup: choice.popup
                anchor: choice
            }
        }
    }

    // The body exists only while the dialog shows: hidden, its texts would be laid out again at
    // every language switch. What the user chose lives in the dialog's own properties above.
    Loader {
        objectName: "exportDialogBody"
        anchors.fill: parent
        active: dialog.visible
        sourceComponent: ColumnLayout {
            spacing: 0

            RowLayout {
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.margins: 16
                spacing: 18

                Rectangle {
                    objectName: "exportPreviewPane"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Layout.preferredWidth: 430
                    color: Tone.color("#14191f")
                    radius: 8

                    ColumnLayout {
                        anchors.fill: parent
                        anchors.margins: 12
                        spacing: 10

                        Text {
                            text: qsTr("时间线预览")
                            color: Tone.text
                            font.pixelSize: Tone.px(12)
                        }

                        Image {
                            objectName: "exportTimelinePreview"
                            Layout.fillWidth: true
                            Layout.fillHeight: true
                            source: dialog.previewSource
                            fillMode: Image.PreserveAspectFit
                            cache: false
                        }

                        Slider {
                            id: seekSlider
                            objectName: "exportPreviewSeek"
                            Layout.fillWidth: true
                            // Time runs left to right in every language, as on the timeline.
                            LayoutMirroring.enabled: false
                            from: 0
                            to: Math.max(1, Number(dialog.details.duration) || 1)
                            // Read with `to`, so the handle follows once the duration arrives: a value set
                            // before it is clamped to the old end and never read again.
                            value: Math.min(Program.editor.timelinePosition, to)
                            onMoved: {
                                Program.editor.seekTimeline(Math.round(value))
                                previewTimer.restart()
                            }

                            background: Rectangle {
                                x: seekSlider.leftPadding
                                y: seekSlider.topPadding + seekSlider.availableHeight / 2 - height / 2
                                width: seekSlider.availableWidth
                                height: 4
                                radius: 2
                                color: Tone.color("#424e5b")

                                Rectangle {
                                    width: seekSlider.visualPosition * parent.width
                                    height: parent.height
                                    radius: 2
                                    color: Tone.accent
                                }
                            }
                            handle: Rectangle {
                                x: seekSlider.leftPadding + seekSlider.visualPosition * (seekSlider.availableWidth - width)
                                y: seekSlider.topPadding + seekSlider.availableHeight / 2 - height / 2
                                width: 12
                                height: 12
                                radius: 6
                                color: seekSlider.pressed ? Tone.color("#c0ffe6") : Tone.accent
                            }
                        }

                        Text {
                            objectName: "exportPreviewTime"
                            Layout.alignment: Qt.AlignHCenter
                            text: dialog.formatTime(Program.editor.timelinePosition) + " / "
                                  + dialog.formatTime(Number(dialog.details.duration) || 0)
                            color: Tone.color("#9aaabc")
                            font.pixelSize: Tone.px(12)
                        }
                    }
                }

                ScrollView {
                    id: optionsView
                    objectName: "exportOptionsPane"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Layout.preferredWidth: 510
                    clip: true
                    contentWidth: availableWidth
                    // Never scrolls sideways: an idle bar would take the presses along the bottom edge.
                    ScrollBar.horizontal.policy: ScrollBar.AlwaysOff

                    ColumnLayout {
                        width: optionsView.availableWidth
                        spacing: 10

                        Setting {
                            label: qsTr("时间线名称")
                            Text {
                                objectName: "exportTimelineName"
                                Layout.fillWidth: true
                                text: String(dialog.details.timeline || "")
                                textFormat: Text.PlainText
                                wrapMode: Text.Wrap
                                color: Tone.text
                                font.pixelSize: Tone.px(12)
                            }
                        }

                        Setting {
                            label: qsTr("导出文件名称")
                            Field {
                                objectName: "exportOutputName"
                                text: dialog.outputName
                                onTextEdited: dialog.outputName = text
                            }
                        }

                        Setting {
                            label: qsTr("导出位置")
                            InspectorActionButton {
                                objectName: "exportFolderButton"
                                Layout.fillWidth: true
                                Layout.preferredHeight: 32
                                text: ExportOptions.folderText(dialog.folder)
                                onClicked: folderPicker.open()
                            }
                        }

                        Rectangle {
                            Layout.fillWidth: true
                            Layout.preferredHeight: 1
                            color: Tone.color("#414b57")
                        }

                        FoldPanel {
                            id: videoSection
                            objectName: "exportVideoSection"
                            expanded: dialog.openSections["video"] === true
                            title: qsTr("视频导出")
                            showSwitch: true
                            sectionEnabled: dialog.settings.video
                            onHeaderClicked: dialog.toggleSection("video")
                            onToggled: value => dialog.set("video", value)

                            Setting {
                                label: qsTr("分辨率")
                                Choice {
                                    field: "videoHeight"
                                    items: ExportOptions.heightItems(dialog.optionTables, "video", qsTr("原始"))
                                }
                            }
                            Setting {
                                label: qsTr("视频格式")
                                Choice {
                                    field: "videoFormat"
                                    items: ExportOptions.formatItems(dialog.optionTables, "video")
                                }
                            }
                            Setting {
                                label: qsTr("帧率")
                                Choice {
                                    objectName: "exportFrameRate"
                                    field: "frameRate"
                                    items: ExportOptions.frameRateItems(dialog.optionTables, dialog.details.fps)
                                }
                            }
                            Setting {
                                label: qsTr("视频码率")
                                Choice {
                                    field: "videoBitrate"
                                    items: ExportOptions.videoBitrateItems(dialog.optionTables, qsTr("自动（高质量）"))
                                }
                            }
                            Setting {
                                label: qsTr("视频编码")
                                Choice {
                                    field: "videoCodec"
                                    items: [{ label: "H.264", value: "h264" }, { label: "H.265 / HEVC", value: "hevc" }]
                                }
                            }
                            Setting {
                                label: qsTr("音频质量")
                                Choice {
                                    field: "videoAudioBitrate"
                                    items: ExportOptions.bitItems(dialog.optionTables, "aac", dialog.settings.videoAudioRate)
                                }
                            }
                            Setting {
                                label: qsTr("音频采样率")
                                Choice {
                                    field: "videoAudioRate"
                                    items: ExportOptions.rateItems(dialog.optionTables, "aac")
                                }
                            }
                        }

                        FoldPanel {
                            id: audioSection
                            objectName: "exportAudioSection"
                            expanded: dialog.openSections["audio"] === true
                            title: qsTr("音频导出")
                            showSwitch: true
                            sectionEnabled: dialog.settings.audio
                            onHeaderClicked: dialog.toggleSection("audio")
                            onToggled: value => dialog.set("audio", value)

                            Setting {
                                label: qsTr("格式")
                                Choice {
                                    objectName: "exportAudioFormat"
                                    field: "audioFormat"
                                    items: ExportOptions.formatItems(dialog.optionTables, "audio")
                                }
                            }
                            Setting {
                                label: qsTr("比特率")
                                Choice {
                                    objectName: "exportAudioBitrate"
                                    field: "audioBitrate"
                                    enabled: dialog.settings.audioFormat !== "wav" && dialog.settings.audioFormat !== "flac"
                                    items: ExportOptions.bitItems(dialog.optionTables, dialog.settings.audioFormat,
                                                                  dialog.settings.audioRate)
                                }
                            }
                            Setting {
                                label: qsTr("采样率")
                                Choice {
                                    field: "audioRate"
                                    items: ExportOptions.rateItems(dialog.optionTables, dialog.settings.audioFormat)
                                }
                            }
                        }

                        FoldPanel {
                            id: gifSection
                            objectName: "exportGifSection"
                            expanded: dialog.openSections["gif"] === true
                            title: qsTr("GIF 导出")
                            showSwitch: true
                            sectionEnabled: dialog.settings.gif
                            onHeaderClicked: dialog.toggleSection("gif")
                            onToggled: value => dialog.set("gif", value)

                            Setting {
                                label: qsTr("分辨率")
                                Choice {
                                    field: "gifHeight"
                                    items: ExportOptions.heightItems(dialog.optionTables, "gif", qsTr("原始"))
                                }
                            }
                            Setting {
                                label: qsTr("帧数")
                                Choice {
                                    field: "gifFps"
                                    items: ExportOptions.gifRateItems(dialog.optionTables)
                                }
                            }
                        }

                        FoldPanel {
                            id: subtitleSection
                            objectName: "exportSubtitleSection"
                            expanded: dialog.openSections["subtitle"] === true
                            title: qsTr("字幕导出")
                            showSwitch: true
                            sectionEnabled: dialog.settings.subtitle
                            onHeaderClicked: dialog.toggleSection("subtitle")
                            onToggled: value => dialog.set("subtitle", value)

                            Setting {
                                label: qsTr("格式")
                                Choice {
                                    field: "subtitleFormat"
                                    items: ExportOptions.formatItems(dialog.optionTables, "subtitle")
                                }
                            }
                        }
                    }
                }
            }

            Rectangle {
                objectName: "exportBottomBar"
                Layout.fillWidth: true
                Layout.preferredHeight: 88
                radius: 10
                color: Tone.panelRaised

                // Square top corners: only the bottom of the bar is rounded.
                Rectangle {
                    width: parent.width
                    height: parent.radius
                    color: parent.color
                }

                RowLayout {
                    anchors.fill: parent
                    anchors.margins: 12
                    spacing: 14

                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 5

                        Text {
                            objectName: "exportEstimate"
                            Layout.fillWidth: true
                            text: qsTr("时长 %1 · 预计大小 %2 · 预计耗时 %3 秒")
                                  .arg(dialog.formatTime(dialog.estimate.durationMs || 0))
                                  .arg(dialog.sizeText(dialog.estimate.bytes || 0))
                                  .arg(dialog.estimate.seconds || 0)
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            color: Tone.text
                            font.pixelSize: Tone.px(12)
                        }
                        Text {
                            objectName: "exportNotice"
                            Layout.fillWidth: true
                            text: dialog.notice.length > 0 ? dialog.notice
                                : qsTr("估算会随内容、编码和硬件变化；自动码率和 GIF 的实际大小可能不同。")
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            color: dialog.notice.length > 0 ? Tone.color("#f2b896") : Tone.color("#8b9aab")
                            font.pixelSize: Tone.px(11)
                        }
                    }

                    InspectorActionButton {
                        objectName: "cancelTimelineExport"
                        Layout.preferredWidth: Math.max(96, implicitWidth)
                        Layout.preferredHeight: 34
                        text: qsTr("取消")
                        onClicked: dialog.close()
                    }
                    InspectorActionButton {
                        objectName: "startTimelineExport"
                        Layout.preferredWidth: Math.max(96, implicitWidth)
                        Layout.preferredHeight: 34
                        text: Program.editor.exportVerifying ? qsTr("正在验证登录…") : qsTr("导出")
                        enabled: dialog.canStart
                        onClicked: dialog.start()
                    }
                }
            }
        }
    }
}
