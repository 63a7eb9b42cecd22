pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import QtQuick.Layouts
import Tesk
import "ColorMath.js" as ColorMath

// The colour grade of the inspected clips: automatic colour, colour match, correction, a 3D
// LUT, basic adjustments, per-hue HSL, RGB and hue curves, and colour wheels. The fifth sub-page
// hands over to the mask page of the grade. Every value is a "grade" key of the clip values.
ColumnLayout {
    id: inspector

    required property InspectorHost host
    readonly property var defaults: ({
        gradeSmartAmount: 50, gradeSmartScene: 0, gradeClonePreset: 0, gradeCloneAmount: 100,
        gradeCloneReady: false, gradeCorrectAmount: 100, gradeLutAmount: 100, gradeLutSkin: 0,
        gradeWheelAmount: 100, gradeWheelMode: 0, gradeHslColors: [0, 30, 60, 120, 180, 240, 275, 320]
    })
    readonly property var values: Object.assign({}, defaults, host.clipValues)
    property int page: 0
    property int hslIndex: 0
    property int rgbIndex: 0
    property string picking: ""
    property int pickingCurve: -1
    property var hueGraphs: ({})
    readonly property var hslColors: Array.isArray(values.gradeHslColors) ? values.gradeHslColors
                                                                         : defaults.gradeHslColors
    readonly property string lutPath: values.gradeLutPath !== undefined ? String(values.gradeLutPath) : ""
    readonly property string lutName: {
        if (lutPath === "")
            return qsTr("无")
        var parts = lutPath.split("/")
        var last = parts[parts.length - 1]
        try {
            last = decodeURIComponent(last)
        } catch (error) {
        }
        // The project's copy keeps the file apart by a digest before the user's file name; the
        // user knows the file by its own name.
        var copied = parts.length > 2 && parts[parts.length - 2] === "LUT" && parts[parts.length - 3] === "Media"
        return copied ? last.replace(/^[0-9a-f]{12}-/, "") : last
    }
    readonly property var rgbKeys: ["gradeCurveMaster", "gradeCurveRed", "gradeCurveGreen", "gradeCurveBlue"]
    readonly property var rgbColors: ["#e1ebf2", "#ff7880", "#82d894", "#79aaff"]
    readonly property var flatHueCurve: [[0, 0.5], [1, 0.5]]

    spacing: 10

    function number(key) {
        var stored = Number(values[key])
        return isFinite(stored) ? stored : 0
    }

    function send(key, value) {
        return host.setValue(key, value)
    }

    function curve(key, fallback) {
        var stored = values[key]
        return Array.isArray(stored) && stored.length >= 2 ? stored : fallback
    }

    function removeHslColor(index) {
        if (index < 8 || index >= hslColors.length)
            return
        var next = hslColors.slice()
        next.splice(index, 1)
        send("gradeHslColors", next)
        hslIndex = Math.min(hslIndex, next.length - 1)
    }

    // A screen colour the HSL pick or a hue curve's pick asked for.
    function takePick(colour) {
        var kind = picking
        if (kind === "" || colour === "")
            return
        picking = ""
        var hue = Math.max(0, ColorMath.hueOfText(colour))
        if (kind === "hsl") {
            if (hslColors.length >= 24)
                return
            var next = hslColors.concat([hue * 360])
            send("gradeHslColors", next)
            hslIndex = next.length - 1
        } else if (kind === "curve") {
            var graph = hueGraphs[pickingCurve]
            if (graph)
                graph.addPoint(hue, 0.5)
        }
    }

    function pick(kind, curveIndex) {
        picking = kind
        pickingCurve = curveIndex === undefined ? -1 : curveIndex
        Program.editor.pickScreenColor()
    }

    Connections {
        target: Program.editor

        function onScreenColorPicked(colour) {
            inspector.takePick(typeof colour === "string" ? colour : "")
        }
    }

    DarkFileDialog {
        id: lutDialog
        objectName: "gradeLutDialog"
        title: qsTr("导入 3D LUT")
        nameFilters: [qsTr("3D LUT (*.cube)")]
        onAccepted: inspector.importLut(selectedFile)
    }

    DarkFileDialog {
        id: referenceDialog
        objectName: "gradeReferenceDialog"
        title: qsTr("选择色彩参考图")
        nameFilters: [qsTr("图片 (*.png *.jpg *.jpeg *.bmp *.webp)")]
        onAccepted: inspector.useReference(selectedFile)
    }

    function importLut(url) {
        return Program.editor.importGradeLut(url)
    }

    function useReference(url) {
        return Program.editor.setColorReference(url)
    }

    Row {
        objectName: "colorInspectorTabs"
        Layout.fillWidth: true
        Layout.preferredHeight: 28

        Repeater {
            model: [qsTr("基础"), "HSL", qsTr("曲线"), qsTr("色轮"), qsTr("蒙版")]

            delegate: InspectorTab {
                required property int index
                required property string modelData

                objectName: "colorInspectorTab-" + index
                width: parent.width / 5
                text: modelData
                firstTab: index === 0
                lastTab: index === 4
                checked: inspector.page === index
                onClicked: inspector.page = index
            }
        }
    }

    // ---- Basic ----
    ColumnLayout {
        visible: inspector.page === 0
        Layout.fillWidth: true
        spacing: 10

        GradeSection {
            title: qsTr("智能调色")
            section: "Smart"

            RowLayout {
                Layout.fillWidth: true
                spacing: 6

                RowLabel {
                    text: qsTr("场景")
                }

                ChoiceButton {
                    id: sceneButton
                    objectName: "gradeSmartScene"
                    Layout.fillWidth: true
                    shown: inspector.number("gradeSmartScene") === 1 ? qsTr("去灰") : qsTr("通用")
                    onClicked: inspector.host.openBelow(sceneMenu, sceneButton)
                }

                ChoiceMenu {
                    id: sceneMenu
                    objectName: "gradeSmartSceneMenu"
                    labels: [qsTr("通用"), qsTr("去灰")]
                    checks: [inspector.number("gradeSmartScene") !== 1, inspector.number("gradeSmartScene") === 1]
                    onChosen: index => inspector.send("gradeSmartScene", index)
                }
            }

            NumberRow {
                label: qsTr("强度")
                field: "gradeSmartAmount"
            }
        }

        GradeSection {
            title: qsTr("色彩克隆")
            section: "Clone"

            RowLayout {
                Layout.fillWidth: true
                spacing: 2

                Repeater {
                    model: [qsTr("目标图"), qsTr("杀蓝"), qsTr("透亮"), qsTr("食色"), qsTr("秋枫")]

                    delegate: ChoiceToggle {
                        required property int index
                        required property string modelData

                        objectName: "gradeClonePreset-" + index
                        Layout.fillWidth: true
                        Layout.preferredWidth: 40
                        text: modelData
                        chosen: inspector.number("gradeClonePreset") === index
                        onClicked: inspector.send("gradeClonePreset", index)
                    }
                }
            }

            RowLayout {
                visible: inspector.number("gradeClonePreset") === 0
                Layout.fillWidth: true
                spacing: 6

                InspectorButton {
                    objectName: "gradeUseCurrentFrame"
                    visible: !inspector.host.multiMode && !inspector.host.codeMode
                    Layout.fillWidth: true
                    text: qsTr("使用当前帧")
                    onClicked: inspector.useReference("")
                }

                InspectorButton {
                    objectName: "gradeUploadReference"
                    Layout.fillWidth: true
                    text: qsTr("上传图片")
                    onClicked: referenceDialog.open()
                }
            }

            Text {
                objectName: "gradeCloneNote"
                visible: inspector.number("gradeClonePreset") === 0
                Layout.fillWidth: true
                text: inspector.values.gradeCloneReady === true ? qsTr("参考图已分析") : qsTr("先选择参考图，再匹配色彩")
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Tone.muted
                font.pixelSize: Tone.px(10)
            }

            NumberRow {
                label: qsTr("强度")
                field: "gradeCloneAmount"
            }
        }

        GradeSection {
            title: qsTr("色彩校正")
            section: "Correct"

            NumberRow {
                label: qsTr("强度")
                field: "gradeCorrectAmount"
            }
        }

        GradeSection {
            title: "LUT"
            section: "Lut"

            RowLayout {
                Layout.fillWidth: true
                spacing: 6

                RowLabel {
                    text: qsTr("名称")
                }

                ChoiceButton {
                    id: lutButton
                    objectName: "gradeLutChoice"
                    Layout.fillWidth: true
                    shown: inspector.lutName
                    onClicked: inspector.host.openBelow(lutMenu, lutButton)
                }

                DarkMenu {
                    id: lutMenu
                    objectName: "gradeLutMenu"

                    DarkMenuItem {
                        objectName: "gradeLutNone"
                        text: qsTr("无")
                        checkable: true
                        checked: inspector.lutPath === ""
                        onTriggered: {
                            checked = Qt.binding(function() { return inspector.lutPath === "" })
                            inspector.send("gradeLutPath", "")
                        }
                    }

                    DarkMenuItem {
                        objectName: "gradeLutImport"
                        text: qsTr("导入 LUT…")
                        onTriggered: lutDialog.open()
                    }
                }
            }

            ColumnLayout {
                Layout.fillWidth: true
                enabled: inspector.lutPath !== ""
                opacity: enabled ? 1 : 0.35
                spacing: 8

                NumberRow {
                    label: qsTr("强度")
                    field: "gradeLutAmount"
                }

                NumberRow {
                    label: qsTr("肤色保护")
                    field: "gradeLutSkin"
                }
            }
        }

        GradeSection {
            title: qsTr("调整")
            section: "Adjust"

            GroupLabel {
                text: qsTr("色彩")
            }

            Fields {
                fields: [["gradeTemperature", qsTr("色温")], ["gradeTint", qsTr("色调")],
                         ["gradeSaturation", qsTr("饱和度")], ["gradeVibrance", qsTr("自然饱和度")]]
            }

            GroupLabel {
                text: qsTr("明亮度")
            }

            Fields {
                fields: [["gradeBrightness", qsTr("亮度")], ["gradeContrast", qsTr("对比度")],
                         ["gradeHighlights", qsTr("高光")], ["gradeShadows", qsTr("阴影")],
                         ["gradeWhites", qsTr("白色")], ["gradeBlacks", qsTr("黑色")],
                         ["gradeBrilliance", qsTr("光感")]]
            }

            GroupLabel {
                text: qsTr("效果")
            }

            Fields {
                fields: [["gradeSharpen", qsTr("锐化"), "gradeAmountShown"], ["gradeClarity", qsTr("清晰"), "gradeAmountShown"],
                         ["gradeGrain", qsTr("颗粒"), "gradeAmountShown"], ["gradeFade", qsTr("褪色"), "gradeAmountShown"],
                         ["gradeVignette", qsTr("暗角"), "gradeAmountShown"]]
            }
        }
    }

    // ---- HSL ----
    GradeSection {
        visible: inspector.page === 1
        title: qsTr("HSL 基础")
        section: "Hsl"

        Flow {
            Layout.fillWidth: true
            spacing: 6

            ToolButton {
                objectName: "gradeHslPick"
                width: 26
                height: 26
                padding: 0
                focusPolicy: Qt.NoFocus
                text: "⌾"
                onClicked: inspector.pick("hsl")
            }

            Repeater {
                model: inspector.hslColors

                delegate: Rectangle {
                    id: hslSwatch

                    required property int index
                    required property var modelData

                    objectName: "gradeHslColor-" + index
                    width: 26
                    height: 26
                    radius: 13
                    color: Qt.hsla((Number(modelData) / 360) % 1, 1, 0.5, 1)
                    border.width: index === inspector.hslIndex ? 2 : 0
                    border.color: "#ffffff"

                    MouseArea {
                        id: swatchArea
                        anchors.fill: parent
                        hoverEnabled: true
                        onClicked: inspector.hslIndex = hslSwatch.index
                    }

                    ToolButton {
                        objectName: "gradeHslRemove-" + hslSwatch.index
                        visible: hslSwatch.index >= 8 && (swatchArea.containsMouse || hovered)
                        anchors.right: parent.right
                        anchors.top: parent.top
                        anchors.margins: -4
                        width: 14
                        height: 14
                        padding: 0
                        hoverEnabled: true
                        focusPolicy: Qt.NoFocus
                        text: "×"
                        font.pixelSize: Tone.px(10)
                        background: Rectangle {
                            radius: 7
                            color: Tone.controlActive
                        }
                        onClicked: inspector.removeHslColor(hslSwatch.index)
                    }
                }
            }
        }

        NumberRow {
            label: qsTr("色相")
            field: "gradeHsl" + inspector.hslIndex + "Hue"
            rangeName: ""
        }

        NumberRow {
            label: qsTr("饱和度")
            field: "gradeHsl" + inspector.hslIndex + "Sat"
            rangeName: ""
        }

        NumberRow {
            label: qsTr("亮度")
            field: "gradeHsl" + inspector.hslIndex + "Light"
            rangeName: ""
        }
    }

    // ---- Curves ----
    ColumnLayout {
        visible: inspector.page === 2
        Layout.fillWidth: true
        spacing: 10

        GradeSection {
            title: qsTr("RGB 曲线")
            section: "Rgb"
            keys: false

            RowLayout {
                Layout.fillWidth: true
                spacing: 2

                Repeater {
                    model: ["RGB", qsTr("红"), qsTr("绿"), qsTr("蓝")]

                    delegate: ChoiceToggle {
                        required property int index
                        required property string modelData

                        objectName: "gradeRgbChannel-" + index
                        Layout.fillWidth: true
                        Layout.preferredWidth: 40
                        text: modelData
                        chosen: inspector.rgbIndex === index
                        onClicked: inspector.rgbIndex = index
                    }
                }
            }

            GradeCurve {
                objectName: "gradeRgbCurve"
                Layout.fillWidth: true
                points: inspector.curve(inspector.rgbKeys[inspector.rgbIndex], [[0, 0], [1, 1]])
                curveColor: Tone.color(inspector.rgbColors[inspector.rgbIndex])
                onEdited: list => inspector.send(inspector.rgbKeys[inspector.rgbIndex], list)
            }
        }

        GradeSection {
            title: qsTr("色相和饱和度曲线")
            section: "HueCurves"
            keys: false

            Repeater {
                model: [qsTr("色相与饱和度"), qsTr("色相与色相"), qsTr("色相与亮度"), qsTr("亮度与饱和度"),
                        qsTr("饱和度与饱和度"), qsTr("饱和度与亮度")]

                delegate: ColumnLayout {
                    id: block

                    required property int index
                    required property string modelData
                    readonly property string key: "gradeHueCurve" + index

                    Layout.fillWidth: true
                    spacing: 4

                    RowLayout {
                        Layout.fillWidth: true

                        Text {
                            Layout.fillWidth: true
                            text: block.modelData
                            textFormat: Text.PlainText
                            color: Tone.textDim
                            font.pixelSize: Tone.px(11)
                        }

                        ToolButton {
                            objectName: "gradeHueCurvePick-" + block.index
                            visible: block.index < 3
                            implicitWidth: 22
                            implicitHeight: 22
                            padding: 0
                            focusPolicy: Qt.NoFocus
                            text: "⌾"
                            onClicked: inspector.pick("curve", block.index)
                        }

                        ToolButton {
                            objectName: "gradeHueCurveReset-" + block.index
                            implicitWidth: 22
                            implicitHeight: 22
                            padding: 0
                            focusPolicy: Qt.NoFocus
                            text: "↺"
                            onClicked: inspector.send(block.key, inspector.flatHueCurve)
                        }
                    }

                    Row {
                        visible: block.index < 3
                        spacing: 6

                        Repeater {
                            model: [0, 30, 60, 120, 180, 240, 275, 320]

                            delegate: Rectangle {
                                required property int modelData

                                width: 16
                                height: 16
                                radius: 8
                                color: Qt.hsla(modelData / 360, 1, 0.5, 1)

                                MouseArea {
                                    anchors.fill: parent
                                    onClicked: hueGraph.addPoint(parent.modelData / 360, 0.5)
                                }
                            }
                        }
                    }

                    GradeCurve {
                        id: hueGraph
                        objectName: "gradeHueCurve-" + block.index
                        Layout.fillWidth: true
                        hueAxis: block.index < 3
                        points: inspector.curve(block.key, inspector.flatHueCurve)
                        onEdited: list => inspector.send(block.key, list)
                        Component.onCompleted: {
                            var graphs = Object.assign({}, inspector.hueGraphs)
                            graphs[block.index] = hueGraph
                            inspector.hueGraphs = graphs
                        }
                        Component.onDestruction: {
                            var graphs = Object.assign({}, inspector.hueGraphs)
                            delete graphs[block.index]
                            inspector.hueGraphs = graphs
                        }
                    }
                }
            }
        }
    }

    // ---- Colour wheels ----
    GradeSection {
        visible: inspector.page === 3
        title: qsTr("色轮")
        section: "Wheels"

        InspectorButton {
            objectName: "gradeWheelMode"
            Layout.fillWidth: true
            text: inspector.number("gradeWheelMode") === 1 ? qsTr("Log 色轮") : qsTr("一级色轮")
            onClicked: inspector.send("gradeWheelMode", inspector.number("gradeWheelMode") === 1 ? 0 : 1)
        }

        NumberRow {
            label: qsTr("强度")
            field: "gradeWheelAmount"
        }

        GridLayout {
            Layout.fillWidth: true
            columns: 2
            columnSpacing: 8
            rowSpacing: 8

            Repeater {
                model: [["Lift", qsTr("暗部")], ["Gamma", qsTr("中灰")], ["Gain", qsTr("亮部")], ["Offset", qsTr("偏移")]]

                delegate: GradeWheel {
                    required property var modelData
                    readonly property string wheelKey: "grade" + modelData[0]

                    objectName: "gradeWheel-" + modelData[0]
                    Layout.fillWidth: true
                    Layout.preferredWidth: 100
                    title: modelData[1]
                    values: [inspector.number(wheelKey + "R") / 100, inspector.number(wheelKey + "G") / 100,
                             inspector.number(wheelKey + "B") / 100]
                    onEdited: list => inspector.sendWheel(wheelKey, list)
                    onReset: inspector.sendWheel(wheelKey, [0, 0, 0])
                }
            }
        }
    }

    // The three channels of a wheel in one patch, in hundredths.
    function sendWheel(wheelKey, list) {
        var patch = {}
        patch[wheelKey + "R"] = Math.round(Number(list[0]) * 100)
        patch[wheelKey + "G"] = Math.round(Number(list[1]) * 100)
        patch[wheelKey + "B"] = Math.round(Number(list[2]) * 100)
        return Program.editor.setClipTransform(patch)
    }

    component GroupLabel: Text {
        textFormat: Text.PlainText
        color: Tone.groupLabel
        font.pixelSize: Tone.px(11)
        font.bold: true
    }

    // A grade section: its switch is "grade" + section + "Enabled".
    component GradeSection: FoldSection {
        id: gradeSection

        property string section: ""
        property bool keys: true
        readonly property string switchKey: "grade" + section + "Enabled"

        host: inspector.host
        group: "grade:" + section
        resetName: section + "GradeReset"
        showKeys: keys
        sectionEnabled: inspector.values[switchKey] === true
        onToggled: value => inspector.send(switchKey, value)
    }

    // A grade number: the stored value, else the grade's default, written as a one-key patch.
    component NumberRow: NumberControl {
        property string field: ""

        host: inspector.host
        propertyKey: field
        keyframeGroup: field
        inputName: field + "Input"
        // Most grade amounts are offered from none to full; a signed one takes its key's range.
        rangeName: "gradeAmountShown"
        inputValue: inspector.number(field)
        mixed: (inspector.host.clipValues.mixed || []).indexOf(field) >= 0
        onValueModified: inspector.send(field, value)
    }

    component Fields: ColumnLayout {
        id: fieldList

        property var fields: []

        Layout.fillWidth: true
        spacing: 8

        Repeater {
            model: fieldList.fields

            delegate: NumberRow {
                required property var modelData

                label: modelData[1]
                field: modelData[0]
                // A field names its inspector range, or takes its key's signed range.
                rangeName: modelData.length > 2 ? modelData[2] : ""
            }
        }
    }
}
