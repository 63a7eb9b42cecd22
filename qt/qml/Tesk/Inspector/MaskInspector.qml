pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tesk
import "../Controls/SettingSchema.js" as SettingSchema

// The mask page: up to 16 shapes per clip, the current shape's parameters, tracking, an outline
// and a shadow. On the colour page's mask sub-page the same page edits the mask that limits the
// grade, without tracking, outline and shadow.
ColumnLayout {
    id: page

    required property InspectorHost host
    readonly property var values: host.clipValues
    readonly property var info: Program.editor.selectionInfo
    readonly property bool oneClip: !host.multiMode && Program.editor.selectedClipIndices.length === 1
    readonly property bool shapesAvailable: oneClip || info.maskCompatible === true
    readonly property var shapes: values.maskShapes || []
    readonly property var shape: host.matteShape
    readonly property string shapeType: shape ? String(shape.type) : ""
    readonly property string prefix: host.maskPrefix
    readonly property bool geometric: shapeType !== "text" && shapeType !== "pen" && shapeType !== "cutout"
    readonly property bool drawn: shapeType === "pen" || shapeType === "cutout"
    readonly property bool cutoutTools: shapeType === "cutout" && oneClip && !host.codeMode
    readonly property int maximumShapes: 16
    // The shape buttons of the chosen row; the cut-out shape needs one clip that is not a code
    // animation, the pen one clip.
    readonly property var shownShapes: host.shapeOptions[host.advancedShapes ? 1 : 0].filter(function(option) {
        if (option[0] === "cutout")
            return oneClip && !host.codeMode
        if (option[0] === "pen")
            return oneClip
        return true
    })
    readonly property var maskOutlines: [
        qsTr("无"), qsTr("单层"), qsTr("发光"), qsTr("偏移"), qsTr("三层"), qsTr("手绘"), qsTr("虚线"), qsTr("剪纸")
    ]
    readonly property var directions: [qsTr("双向跟踪"), qsTr("从时间轴向左跟踪"), qsTr("从时间轴向右跟踪")]

    spacing: 10
    enabled: !Program.editor.busy && info.locked !== true

    function removeShape(id) {
        host.maskId = Program.editor.editMaskShape("remove", String(id), "")
        host.matteTool = ""
    }

    FoldSection {
        objectName: "maskSection"
        host: page.host
        title: qsTr("蒙版")
        group: "mask"
        showActions: false
        controlsAvailable: page.shapesAvailable
        sectionEnabled: page.values.maskEnabled === true
        onToggled: value => page.host.changeShape("enable", value ? "true" : "false")

        RowLayout {
            Layout.fillWidth: true
            spacing: 4

            Repeater {
                model: [qsTr("基础"), qsTr("高阶")]

                delegate: ChoiceToggle {
                    required property int index
                    required property string modelData

                    objectName: index === 0 ? "basicShapes" : "advancedShapes"
                    Layout.fillWidth: true
                    text: modelData
                    chosen: page.host.advancedShapes === (index === 1)
                    onClicked: page.host.advancedShapes = index === 1
                }
            }
        }

        GridLayout {
            objectName: "maskShapeGrid"
            Layout.fillWidth: true
            columns: 3
            columnSpacing: 4
            rowSpacing: 4

            Repeater {
                model: page.shownShapes

                delegate: ChoiceToggle {
                    required property var modelData

                    objectName: "maskShape-" + modelData[0]
                    Layout.fillWidth: true
                    Layout.preferredWidth: 40
                    implicitHeight: 42
                    leftPadding: 2
                    rightPadding: 2
                    text: modelData[1] + "\n" + modelData[2]
                    chosen: page.shapeType === modelData[0]
                    onClicked: {
                        if (page.shape)
                            page.host.changeShape("type", modelData[0])
                        else
                            page.host.changeShape("add", modelData[0])
                    }
                }
            }
        }

        Flow {
            objectName: "maskShapeChips"
            Layout.fillWidth: true
            spacing: 4

            Repeater {
                model: page.shapes

                delegate: ChoiceToggle {
                    id: chip

                    required property var modelData
                    required property int index
                    readonly property bool showRemove: hovered || removeButton.hovered

                    objectName: "maskChip-" + modelData.id
                    implicitHeight: 26
                    text: page.host.shapeLabel(modelData.type)
                    chosen: page.shape !== null && page.shape.id === modelData.id
                    onClicked: {
                        page.host.maskId = String(modelData.id)
                        page.host.matteTool = ""
                    }

                    ToolButton {
                        id: removeButton
                        objectName: "maskChipRemove-" + chip.modelData.id
                        visible: chip.showRemove
                        width: 16
                        height: 16
                        x: chip.width - width + 4
                        y: -4
                        padding: 0
                        hoverEnabled: true
                        focusPolicy: Qt.NoFocus
                        text: "×"
                        font.pixelSize: Tone.px(11)
                        contentItem: Text {
                            text: removeButton.text
                            font: removeButton.font
                            color: Tone.white
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                        }
                        background: Rectangle {
                            radius: 8
                            color: removeButton.hovered ? Tone.removeButtonHover : Tone.removeButton
                        }
                        onClicked: page.removeShape(chip.modelData.id)
                    }
                }
            }

            InspectorButton {
                objectName: "addMaskShape"
                implicitHeight: 26
                implicitWidth: 30
                enabled: page.shapes.length < page.maximumShapes
                text: "＋"
                onClicked: page.host.changeShape("add", "rect")
            }
        }

        FoldSection {
            objectName: "maskParameters"
            visible: page.shape !== null
            host: page.host
            title: qsTr("蒙版参数")
            group: page.prefix + "@" + page.shapeType
            showSwitch: false
            showInvert: true
            inverted: page.shape !== null && page.shape.inverted === true
            controlsAvailable: page.shapesAvailable
            onInvertRequested: page.host.changeShape("invert", "")

            NumberControl {
                source: "clip"
                visible: page.geometric
                host: page.host
                label: qsTr("位置 X")
                propertyKey: page.prefix + "x"
            }

            NumberControl {
                source: "clip"
                visible: page.geometric
                host: page.host
                label: qsTr("位置 Y")
                propertyKey: page.prefix + "y"
            }

            NumberControl {
                source: "clip"
                visible: page.geometric
                host: page.host
                label: qsTr("旋转")
                propertyKey: page.prefix + "angle"
            }

            NumberControl {
                source: "clip"
                visible: page.geometric && page.shapeType !== "linear"
                host: page.host
                label: qsTr("大小")
                propertyKey: page.prefix + "size"
                defaultValue: SettingSchema.fallback(Program.settingSchema, propertyKey)
            }

            MatteTools {
                objectName: "maskCutoutTools"
                visible: page.cutoutTools
                host: page.host
            }

            InspectorButton {
                objectName: "maskPenTool"
                visible: page.shapeType === "pen" && page.oneClip
                Layout.fillWidth: true
                text: page.host.matteTool === "pen" ? qsTr("完成钢笔绘制") : qsTr("钢笔绘制")
                onClicked: page.host.matteTool = page.host.matteTool === "pen" ? "" : "pen"
            }

            NumberControl {
                source: "clip"
                objectName: "maskFeather"
                visible: page.shapeType !== "text"
                host: page.host
                label: qsTr("羽化")
                propertyKey: page.prefix + "feather"
            }

            NumberControl {
                source: "clip"
                visible: page.shapeType === "rect"
                host: page.host
                label: qsTr("圆角")
                propertyKey: page.prefix + "radius"
            }

            NumberControl {
                source: "clip"
                objectName: "maskBrushSize"
                visible: page.cutoutTools
                host: page.host
                label: qsTr("画笔大小")
                propertyKey: page.prefix + "brushSize"
                defaultValue: SettingSchema.fallback(Program.settingSchema, propertyKey)
            }

            NumberControl {
                source: "clip"
                objectName: "maskExpand"
                visible: page.drawn
                host: page.host
                label: qsTr("扩展")
                propertyKey: page.prefix + "expand"
            }

            InspectorButton {
                objectName: "maskClearDrawing"
                visible: page.drawn
                Layout.fillWidth: true
                text: qsTr("清除绘制")
                onClicked: page.host.changeShape("resetDrawing", "")
            }

            MatteText {
                objectName: "maskText"
                visible: page.shapeType === "text"
                host: page.host
                title: qsTr("文字内容")
                propertyKey: page.prefix + "text"
                fallback: qsTr("文字")
                multiline: true
            }

            MatteText {
                objectName: "maskFont"
                visible: page.shapeType === "text"
                host: page.host
                title: qsTr("字体")
                propertyKey: page.prefix + "font"
            }

            NumberControl {
                source: "clip"
                visible: page.shapeType === "text"
                host: page.host
                label: qsTr("字号")
                propertyKey: page.prefix + "fontSize"
                defaultValue: SettingSchema.fallback(Program.settingSchema, propertyKey)
            }

            EffectChoice {
                visible: page.shapeType === "text"
                host: page.host
                label: qsTr("样式")
                propertyKey: page.prefix + "style"
                choices: [qsTr("常规"), qsTr("粗体"), qsTr("斜体"), qsTr("粗斜体")]
                codes: [0, 1, 2, 3]
                animation: true
            }

            NumberControl {
                source: "clip"
                visible: page.shapeType === "text"
                host: page.host
                label: qsTr("字间距")
                propertyKey: page.prefix + "letterSpacing"
            }

            NumberControl {
                source: "clip"
                visible: page.shapeType === "text"
                host: page.host
                label: qsTr("行间距")
                propertyKey: page.prefix + "lineSpacing"
            }

            EffectChoice {
                visible: page.shapeType === "text"
                host: page.host
                label: qsTr("对齐")
                propertyKey: page.prefix + "align"
                choices: [qsTr("居中"), qsTr("左对齐"), qsTr("右对齐")]
                codes: [0, 1, 2]
                animation: true
            }
        }
    }

    FoldSection {
        objectName: "maskTrackingSection"
        visible: !page.host.multiMode && !page.host.gradingMaskPage && page.info.videoOnly === true
                 && page.shape !== null && ["mirror", "text", "cutout"].indexOf(page.shapeType) < 0
        host: page.host
        title: qsTr("跟踪")
        group: "maskTracking"
        showSwitch: false
        showActions: false
        controlsAvailable: page.oneClip

        RowLayout {
            Layout.fillWidth: true
            spacing: 6

            RowLabel {
                text: qsTr("跟踪方向")
            }

            ChoiceButton {
                id: directionButton
                objectName: "trackingDirection"
                Layout.fillWidth: true
                shown: page.directions[Math.max(0, Math.min(2, page.host.trackingDirection))]
                onClicked: page.host.openBelow(directionMenu, directionButton)
            }

            ChoiceMenu {
                id: directionMenu
                objectName: "trackingDirectionMenu"
                labels: page.directions
                checks: page.directions.map(function(label, index) { return index === page.host.trackingDirection })
                onChosen: index => page.host.trackingDirection = index
            }
        }

        InspectorButton {
            objectName: "startMaskTracking"
            Layout.fillWidth: true
            text: qsTr("开始跟踪")
            onClicked: Program.editor.startMaskTracking(String(page.shape.id), page.host.trackingDirection)
        }
    }

    FoldSection {
        objectName: "maskOutlineSection"
        visible: !page.host.gradingMaskPage
        host: page.host
        title: qsTr("蒙版描边")
        group: "maskOutline"
        sectionEnabled: page.values.maskOutlineEnabled === true
        onToggled: value => page.host.setValue("maskOutlineEnabled", value)

        MatteOutline {
            host: page.host
            prefix: "maskOutline"
            options: page.maskOutlines
        }
    }

    FoldSection {
        objectName: "maskShadowSection"
        visible: !page.host.gradingMaskPage
        host: page.host
        title: qsTr("蒙版阴影")
        group: "maskShadow"
        sectionEnabled: page.values.maskShadowEnabled === true
        onToggled: value => page.host.setValue("maskShadowEnabled", value)

        EffectColor {
            host: page.host
            propertyKey: "maskShadowColor"
        }

        NumberControl {
            source: "clip"
            host: page.host
            label: qsTr("不透明度")
            propertyKey: "maskShadowOpacity"
        }

        NumberControl {
            source: "clip"
            host: page.host
            label: qsTr("模糊度")
            propertyKey: "maskShadowBlur"
        }

        NumberControl {
            source: "clip"
            host: page.host
            label: qsTr("距离")
            propertyKey: "maskShadowDistance"
        }

        NumberControl {
            source: "clip"
            host: page.host
            label: qsTr("角度")
            propertyKey: "maskShadowAngle"
        }
    }
}
