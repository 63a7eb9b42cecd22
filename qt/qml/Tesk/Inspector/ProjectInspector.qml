pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tesk

// The project and its active timeline: every row reads a property of the editor and writes
// through one editor call, so a refused change shows the stored value again at once.
Item {
    id: page

    required property InspectorHost host
    readonly property var info: Program.editor.projectInfo
    readonly property var proxy: Program.editor.proxyState
    readonly property var colorSpaces: ["Rec.709 SDR", "Rec.2020 SDR", "Rec.2100 HLG", "Rec.2100 PQ"]
    readonly property var landscapeRatios: [
        { label: "16:9", ratio: 16 / 9 }, { label: "4:3", ratio: 4 / 3 }, { label: "2.35:1", ratio: 2.35 },
        { label: "2:1", ratio: 2 }, { label: "1.85:1", ratio: 1.85 }
    ]
    readonly property var portraitRatios: [
        { label: "9:16", ratio: 9 / 16 }, { label: "3:4", ratio: 3 / 4 }, { label: "5.8寸", ratio: 9 / 19.5 },
        { label: "1:1", ratio: 1 }, { label: "1:2", ratio: 0.5 }
    ]
    readonly property var frameRates: [24000 / 1001, 24, 25, 30000 / 1001, 30, 48, 50, 60000 / 1001, 60, 100,
                                       120000 / 1001, 120]
    readonly property var proxyHeights: [360, 540, 720, 1080]
    readonly property bool customSize: info.resolutionMode === "custom"
    readonly property string ratioLabel: info.ratioLabel !== undefined && String(info.ratioLabel) !== ""
                                         ? String(info.ratioLabel) : "适应"
    // Read so that stored labels follow the interface language.
    readonly property string language: Program.i18n.language

    implicitHeight: column.implicitHeight

    function rateLabel(rate) {
        return qsTr("%1 帧/秒").arg(Number(rate).toFixed(2))
    }

    function sameRate(rate) {
        return Math.abs(Number(rate) - Number(Program.editor.frameRate)) < 0.001
    }

    // A stored Chinese label in the interface language; bindings that call this read
    // `language`, so they follow a language switch.
    function translated(label) {
        return page.language !== null ? qsTr(label) : label
    }

    // A Label, so that the help hints find the control below it.
    component CaptionLabel: Label {
        textFormat: Text.PlainText
        color: page.host.muted
        font.pixelSize: Tone.px(11)
    }

    ColumnLayout {
        id: column
        width: page.width
        spacing: 14

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 4

            CaptionLabel {
                text: qsTr("工程名称")
            }

            InlineField {
                id: nameField
                objectName: "inspectorProjectName"
                availableWidth: page.width + 24
                text: page.info.name !== undefined ? String(page.info.name) : ""
                onEditingFinished: {
                    Program.editor.renameProject(text)
                    text = Qt.binding(function() { return page.info.name !== undefined ? String(page.info.name) : "" })
                }
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 4

            CaptionLabel {
                text: qsTr("保存位置")
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: 8

                Text {
                    objectName: "projectFolder"
                    Layout.fillWidth: true
                    text: page.info.folder !== undefined ? String(page.info.folder) : ""
                    textFormat: Text.PlainText
                    wrapMode: Text.WrapAnywhere
                    color: Tone.textDim
                    font.pixelSize: Tone.px(12)
                }

                InspectorButton {
                    objectName: "openProjectFolder"
                    text: qsTr("打开文件夹")
                    onClicked: Program.editor.openProjectFolder()
                }
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 4

            CaptionLabel {
                text: qsTr("色彩空间")
            }

            InspectorButton {
                id: colorSpaceButton
                objectName: "projectColorSpace"
                Layout.fillWidth: true
                text: (page.info.colorSpace !== undefined ? String(page.info.colorSpace) : "Rec.709 SDR") + "  ▾"
                onClicked: page.host.openBelow(colorMenu, colorSpaceButton)
            }

            ChoiceMenu {
                id: colorMenu
                objectName: "inspectorColorMenu"
                labels: page.colorSpaces
                checks: page.colorSpaces.map(function(name) {
                    return name === (page.info.colorSpace !== undefined ? String(page.info.colorSpace) : "Rec.709 SDR")
                })
                onChosen: index => Program.editor.setProjectOption("colorSpace", page.colorSpaces[index])
            }
        }

        OptionSwitch {
            objectName: "projectFloatPipeline"
            text: qsTr("浮点链路")
            value: page.info.floatPipeline === true
            ToolTip.visible: hovered
            ToolTip.delay: 500
            ToolTip.text: qsTr("保存处理偏好，当前预览仍为 SDR 链路")
            onSwitched: on => Program.editor.setProjectOption("floatPipeline", on)
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 4

            CaptionLabel {
                text: qsTr("导入方式")
            }

            InspectorButton {
                id: importButton
                objectName: "projectImportMode"
                Layout.fillWidth: true
                text: page.translated(page.info.importMode !== undefined ? String(page.info.importMode) : "保留在原有位置")
                      + "  ▾"
                onClicked: page.host.openBelow(importMenu, importButton)
            }

            ChoiceMenu {
                id: importMenu
                objectName: "inspectorImportMenu"
                labels: [qsTr("保留在原有位置"), qsTr("复制进工程的素材目录")]
                checks: [page.info.copyMedia !== true, page.info.copyMedia === true]
                onChosen: index => Program.editor.setProjectOption("importMode", index === 0 ? "reference" : "copy")
            }
        }

        OptionSwitch {
            objectName: "projectFreeLayers"
            text: qsTr("自由层级")
            value: page.info.freeLayers === true
            onSwitched: on => Program.editor.setProjectOption("freeLayers", on)
        }

        OptionSwitch {
            objectName: "projectProxyEnabled"
            text: qsTr("代理模式")
            value: page.proxy.enabled === true
            onSwitched: on => Program.editor.configureProxy(on, Number(page.proxy.height) || 720)
        }

        ColumnLayout {
            objectName: "projectProxySettings"
            visible: page.proxy.enabled === true
            Layout.fillWidth: true
            spacing: 6

            RowLayout {
                Layout.fillWidth: true
                spacing: 6

                InspectorButton {
                    id: proxyButton
                    objectName: "projectProxyResolution"
                    Layout.fillWidth: true
                    text: (Number(page.proxy.height) || 720) + "p ▾"
                    onClicked: page.host.openBelow(proxyMenu, proxyButton)
                }

                HelpHint {
                    helpKey: "proxy"
                    label: qsTr("代理模式")
                }
            }

            ChoiceMenu {
                id: proxyMenu
                objectName: "projectProxyMenu"
                labels: page.proxyHeights.map(function(height) { return height + "p" })
                checks: page.proxyHeights.map(function(height) { return height === Number(page.proxy.height) })
                onChosen: index => Program.editor.configureProxy(true, page.proxyHeights[index])
            }

            Text {
                objectName: "projectProxyStatus"
                Layout.fillWidth: true
                readonly property string error: page.proxy.error !== undefined ? String(page.proxy.error) : ""
                text: error !== "" ? error
                      : page.proxy.busy === true ? qsTr("正在生成代理 %1%").arg(Math.round(Number(page.proxy.progress) * 100))
                      : qsTr("代理已就绪：%1 / %2").arg(Number(page.proxy.ready) || 0).arg(Number(page.proxy.total) || 0)
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: error !== "" ? Tone.errorSoft : Tone.color("#95b8ab")
                font.pixelSize: Tone.px(10)
            }

            ProgressBar {
                id: proxyProgress
                objectName: "projectProxyProgress"
                visible: page.proxy.busy === true
                Layout.fillWidth: true
                implicitHeight: 4
                padding: 0
                from: 0
                to: 1
                value: Number(page.proxy.progress) || 0

                background: Rectangle {
                    radius: 2
                    color: Tone.color("#35434f")
                }

                contentItem: Item {
                    // Grows from the reading side: the left anchor mirrors with the bar.
                    Rectangle {
                        anchors.left: parent.left
                        width: proxyProgress.position * parent.width
                        height: parent.height
                        radius: 2
                        color: Tone.progressFill
                    }
                }
            }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 1
            color: Tone.divider
        }

        Text {
            text: qsTr("时间线参数")
            textFormat: Text.PlainText
            font.bold: true
            font.pixelSize: Tone.px(12)
            color: Tone.textSoft
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 4

            CaptionLabel {
                text: qsTr("应用对象")
            }

            InlineField {
                objectName: "inspectorTimelineName"
                readonly property string shownName: page.info.timelineDisplayName !== undefined
                                                    ? String(page.info.timelineDisplayName) : ""
                availableWidth: page.width + 24
                text: shownName
                onEditingFinished: {
                    if (text !== shownName)
                        Program.editor.manageTimeline(Program.editor.activeTimelineId, "rename", text)
                    text = Qt.binding(function() { return shownName })
                }
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 4

            CaptionLabel {
                text: qsTr("比例")
            }

            InspectorButton {
                id: ratioButton
                objectName: "inspectorRatio"
                Layout.fillWidth: true
                text: page.translated(page.ratioLabel) + "  ▾"
                onClicked: page.host.openBelow(ratioMenu, ratioButton)
            }

            DarkMenu {
                id: ratioMenu
                objectName: "inspectorRatioMenu"
                width: Math.max(ratioButton.width, implicitWidth)

                DarkMenuItem {
                    objectName: "inspectorRatioFit"
                    text: qsTr("适应")
                    onTriggered: Program.editor.configureTimeline({ ratio: 0, ratioLabel: "适应" })
                }

                DarkMenuItem {
                    objectName: "inspectorRatioCustom"
                    text: qsTr("自定义…")
                    onTriggered: Program.editor.configureTimeline({ resolutionMode: "custom", ratioLabel: "自定义" })
                }

                MenuSeparator {
                    id: landscapeSeparator
                }

                MenuSeparator {
                    id: portraitSeparator
                }
            }

            RatioEntries {
                entries: page.landscapeRatios
                before: landscapeSeparator
                prefix: "ratioLandscape-"
            }

            RatioEntries {
                entries: page.portraitRatios
                before: portraitSeparator
                prefix: "ratioPortrait-"
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 4

            CaptionLabel {
                text: qsTr("分辨率")
            }

            InspectorButton {
                id: resolutionButton
                objectName: "timelineResolutionMode"
                Layout.fillWidth: true
                text: (page.customSize ? qsTr("自定义") : qsTr("适应")) + "  ▾"
                onClicked: page.host.openBelow(resolutionMenu, resolutionButton)
            }

            ChoiceMenu {
                id: resolutionMenu
                objectName: "inspectorResolutionMenu"
                labels: [qsTr("适应"), qsTr("自定义")]
                checks: [!page.customSize, page.customSize]
                onChosen: index => Program.editor.configureTimeline({ resolutionMode: index === 0 ? "auto" : "custom" })
            }

            RowLayout {
                visible: page.customSize
                spacing: 6

                SizeField {
                    objectName: "timelineWidth"
                    key: "width"
                    canvasValue: Program.editor.canvasWidth
                }

                Text {
                    text: "×"
                    color: page.host.muted
                    font.pixelSize: Tone.px(11)
                }

                SizeField {
                    objectName: "timelineHeight"
                    key: "height"
                    canvasValue: Program.editor.canvasHeight
                }
            }

            Text {
                objectName: "timelineSize"
                visible: !page.customSize
                text: Program.editor.canvasWidth + " × " + Program.editor.canvasHeight
                color: Tone.textDim
                font.pixelSize: Tone.px(11)
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 4

            CaptionLabel {
                text: qsTr("帧率")
            }

            InspectorButton {
                id: rateButton
                objectName: "timelineFrameRate"
                Layout.fillWidth: true
                text: page.rateLabel(Program.editor.frameRate) + " ▾"
                onClicked: page.host.openBelow(rateMenu, rateButton)
            }

            ChoiceMenu {
                id: rateMenu
                objectName: "timelineFrameRateMenu"
                labels: page.frameRates.map(page.rateLabel)
                checks: page.frameRates.map(page.sameRate)
                onChosen: index => Program.editor.configureTimeline({ frameRate: page.frameRates[index] })
            }
        }
    }

    // One group of ratio entries, placed in the ratio menu after the separator `before`.
    component RatioEntries: Instantiator {
        id: group

        property var entries: []
        property Item before: null
        property string prefix: ""

        model: entries

        delegate: Component {
            DarkMenuItem {
                id: ratioEntry

                required property var modelData
                required property int index

                objectName: group.prefix + index
                text: page.translated(modelData.label)
                checkable: true
                checked: page.ratioLabel === modelData.label
                onTriggered: {
                    checked = Qt.binding(function() { return page.ratioLabel === ratioEntry.modelData.label })
                    Program.editor.configureTimeline({ ratio: modelData.ratio, ratioLabel: modelData.label })
                }
            }
        }

        onObjectAdded: (index, object) => {
            var at = 0
            for (var i = 0; i < ratioMenu.count; ++i) {
                if (ratioMenu.itemAt(i) === group.before)
                    at = i + 1
            }
            ratioMenu.insertItem(at + index, object)
        }
        onObjectRemoved: (index, object) => ratioMenu.removeItem(object)
    }

    // A switch that shows the model's state; a click asks the owner, which writes the model.
    component OptionSwitch: InspectorSwitch {
        id: optionSwitch

        property bool value: false

        signal switched(bool on)

        Layout.fillWidth: true
        checked: value
        onToggled: {
            switched(checked)
            checked = Qt.binding(function() { return optionSwitch.value })
        }
    }

    // A canvas side in pixels; the field shows the canvas again after every edit.
    component SizeField: InlineField {
        id: sizeField

        property string key: ""
        property int canvasValue: 0

        availableWidth: 120
        maximumLength: 4
        text: String(canvasValue)
        validator: IntValidator {
            bottom: 2
            top: 8192
        }
        onEditingFinished: {
            var number = parseInt(text, 10)
            if (isFinite(number) && String(number) !== String(canvasValue)) {
                var values = {}
                values[key] = number
                Program.editor.configureTimeline(values)
            }
            text = Qt.binding(function() { return String(sizeField.canvasValue) })
        }
    }
}
