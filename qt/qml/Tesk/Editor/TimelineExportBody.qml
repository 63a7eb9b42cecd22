pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tesk
import "ExportOptions.js" as ExportOptions

// The export dialog's body: the timeline's preview with its seek bar, the name, folder and the
// options of each file, and the estimate with the buttons. What the user chose lives in the
// dialog.
ColumnLayout {
    id: body

    required property TimelineExportDialog dialog

    spacing: 0

    component Setting: RowLayout {
        property string label: ""
        spacing: 8
        Layout.fillWidth: true

        Text {
            objectName: "exportSettingLabel"
            text: parent.label
            textFormat: Text.PlainText
            color: Tone.settingLabel
            font.pixelSize: Tone.px(12)
            // A label longer than the column (long words in some languages) takes a second line
            // rather than losing its end.
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            Layout.preferredWidth: body.dialog.settingLabelWidth
            // The widest label, up to two fifths of the options' column, sets the column of every row.
            onImplicitWidthChanged: body.dialog.widenSettingLabels(implicitWidth)
            Component.onCompleted: body.dialog.widenSettingLabels(implicitWidth)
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
            border.color: parent.activeFocus ? Tone.accent : Tone.fieldLine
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
        currentIndex: ExportOptions.choiceIndex(items, body.dialog.settings[field])
        font.pixelSize: Tone.px(12)
        leftPadding: 9
        rightPadding: 22
        onActivated: index => body.dialog.set(field, items[index].value)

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
            border.color: choice.activeFocus ? Tone.accent : Tone.fieldLine
        }
        delegate: ItemDelegate {
            id: option

            required property var modelData
            required property int index

            width: choice.width - 10
            height: 30
            highlighted: choice.highlightedIndex === index
            contentItem: Text {
                text: (option.index === choice.currentIndex ? "✓  " : "    ") + option.modelData.label
                textFormat: Text.PlainText
                font.pixelSize: Tone.px(12)
                color: Tone.text
                verticalAlignment: Text.AlignVCenter
            }
            background: Rectangle {
                radius: 4
                color: option.highlighted ? Tone.color("#42574f") : "transparent"
            }
        }
        popup: Popup {
            y: choice.height + 3
            width: choice.width
            padding: 5
            height: Math.min(300, implicitContentHeight + 10)

            contentItem: ListView {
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
                    source: body.dialog.previewSource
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
                    to: Math.max(1, Number(body.dialog.details.duration) || 1)
                    // Read with `to`, so the handle follows once the duration arrives: a value set
                    // before it is clamped to the old end and never read again.
                    value: Math.min(Program.editor.timelinePosition, to)
                    onMoved: {
                        Program.editor.seekTimeline(Math.round(value))
                        body.dialog.refreshPreview()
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
                    text: body.dialog.formatTime(Program.editor.timelinePosition) + " / "
                          + body.dialog.formatTime(Number(body.dialog.details.duration) || 0)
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
                        text: String(body.dialog.details.timeline || "")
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
                        text: body.dialog.outputName
                        onTextEdited: body.dialog.outputName = text
                    }
                }

                Setting {
                    label: qsTr("导出位置")
                    InspectorActionButton {
                        objectName: "exportFolderButton"
                        Layout.fillWidth: true
                        Layout.preferredHeight: 32
                        text: ExportOptions.folderText(body.dialog.folder)
                        onClicked: body.dialog.chooseFolder()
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
                    expanded: body.dialog.openSections["video"] === true
                    title: qsTr("视频导出")
                    showSwitch: true
                    sectionEnabled: body.dialog.settings.video
                    onHeaderClicked: body.dialog.toggleSection("video")
                    onToggled: value => body.dialog.set("video", value)

                    Setting {
                        label: qsTr("分辨率")
                        Choice {
                            field: "videoHeight"
                            items: ExportOptions.heightItems(body.dialog.optionTables, "video", qsTr("原始"))
                        }
                    }
                    Setting {
                        label: qsTr("视频格式")
                        Choice {
                            field: "videoFormat"
                            items: ExportOptions.formatItems(body.dialog.optionTables, "video")
                        }
                    }
                    Setting {
                        label: qsTr("帧率")
                        Choice {
                            objectName: "exportFrameRate"
                            field: "frameRate"
                            items: ExportOptions.frameRateItems(body.dialog.optionTables, body.dialog.details.fps)
                        }
                    }
                    Setting {
                        label: qsTr("视频码率")
                        Choice {
                            field: "videoBitrate"
                            items: ExportOptions.videoBitrateItems(body.dialog.optionTables, qsTr("自动（高质量）"))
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
                            items: ExportOptions.bitItems(body.dialog.optionTables, "aac", body.dialog.settings.videoAudioRate)
                        }
                    }
                    Setting {
                        label: qsTr("音频采样率")
                        Choice {
                            field: "videoAudioRate"
                            items: ExportOptions.rateItems(body.dialog.optionTables, "aac")
                        }
                    }
                }

                FoldPanel {
                    id: audioSection
                    objectName: "exportAudioSection"
                    expanded: body.dialog.openSections["audio"] === true
                    title: qsTr("音频导出")
                    showSwitch: true
                    sectionEnabled: body.dialog.settings.audio
                    onHeaderClicked: body.dialog.toggleSection("audio")
                    onToggled: value => body.dialog.set("audio", value)

                    Setting {
                        label: qsTr("格式")
                        Choice {
                            objectName: "exportAudioFormat"
                            field: "audioFormat"
                            items: ExportOptions.formatItems(body.dialog.optionTables, "audio")
                        }
                    }
                    Setting {
                        label: qsTr("比特率")
                        Choice {
                            objectName: "exportAudioBitrate"
                            field: "audioBitrate"
                            enabled: body.dialog.settings.audioFormat !== "wav" && body.dialog.settings.audioFormat !== "flac"
                            items: ExportOptions.bitItems(body.dialog.optionTables, body.dialog.settings.audioFormat,
                                                          body.dialog.settings.audioRate)
                        }
                    }
                    Setting {
                        label: qsTr("采样率")
                        Choice {
                            field: "audioRate"
                            items: ExportOptions.rateItems(body.dialog.optionTables, body.dialog.settings.audioFormat)
                        }
                    }
                }

                FoldPanel {
                    id: gifSection
                    objectName: "exportGifSection"
                    expanded: body.dialog.openSections["gif"] === true
                    title: qsTr("GIF 导出")
                    showSwitch: true
                    sectionEnabled: body.dialog.settings.gif
                    onHeaderClicked: body.dialog.toggleSection("gif")
                    onToggled: value => body.dialog.set("gif", value)

                    Setting {
                        label: qsTr("分辨率")
                        Choice {
                            field: "gifHeight"
                            items: ExportOptions.heightItems(body.dialog.optionTables, "gif", qsTr("原始"))
                        }
                    }
                    Setting {
                        label: qsTr("帧数")
                        Choice {
                            field: "gifFps"
                            items: ExportOptions.gifRateItems(body.dialog.optionTables)
                        }
                    }
                }

                FoldPanel {
                    id: subtitleSection
                    objectName: "exportSubtitleSection"
                    expanded: body.dialog.openSections["subtitle"] === true
                    title: qsTr("字幕导出")
                    showSwitch: true
                    sectionEnabled: body.dialog.settings.subtitle
                    onHeaderClicked: body.dialog.toggleSection("subtitle")
                    onToggled: value => body.dialog.set("subtitle", value)

                    Setting {
                        label: qsTr("格式")
                        Choice {
                            field: "subtitleFormat"
                            items: ExportOptions.formatItems(body.dialog.optionTables, "subtitle")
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
                          .arg(body.dialog.formatTime(body.dialog.estimate.durationMs || 0))
                          .arg(body.dialog.sizeText(body.dialog.estimate.bytes || 0))
                          .arg(body.dialog.estimate.seconds || 0)
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: Tone.text
                    font.pixelSize: Tone.px(12)
                }
                Text {
                    objectName: "exportNotice"
                    Layout.fillWidth: true
                    text: body.dialog.notice.length > 0 ? body.dialog.notice
                        : qsTr("估算会随内容、编码和硬件变化；自动码率和 GIF 的实际大小可能不同。")
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: body.dialog.notice.length > 0 ? Tone.color("#f2b896") : Tone.color("#8b9aab")
                    font.pixelSize: Tone.px(11)
                }
            }

            InspectorActionButton {
                objectName: "cancelTimelineExport"
                Layout.preferredWidth: Math.max(96, implicitWidth)
                Layout.preferredHeight: 34
                text: qsTr("取消")
                onClicked: body.dialog.close()
            }
            InspectorActionButton {
                objectName: "startTimelineExport"
                Layout.preferredWidth: Math.max(96, implicitWidth)
                Layout.preferredHeight: 34
                text: Program.editor.exportVerifying ? qsTr("正在验证登录…") : qsTr("导出")
                enabled: body.dialog.canStart
                onClicked: body.dialog.start()
            }
        }
    }
}
