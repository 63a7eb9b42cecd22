pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tesk
import "../Controls/SettingSchema.js" as SettingSchema

// The basic picture page of visual clips: placement, blending, corner-pin deformation, stroke,
// shadow, and the processed stabilisation and motion blur. Every control sends a one-key patch
// of the clip values.
ColumnLayout {
    id: page

    required property InspectorHost host
    readonly property var values: host.clipValues
    readonly property var mixed: values.mixed || []
    readonly property var info: Program.editor.selectionInfo
    property bool cornersOpen: false
    readonly property var blendModes: [
        ["normal", qsTr("正常")], ["lighten", qsTr("变亮")], ["screen", qsTr("滤色")], ["darken", qsTr("变暗")],
        ["overlay", qsTr("叠加")], ["hardlight", qsTr("强光")], ["softlight", qsTr("柔光")],
        ["colorburn", qsTr("颜色加深")], ["linearburn", qsTr("线性加深")], ["colordodge", qsTr("颜色减淡")],
        ["multiply", qsTr("正片叠底")], ["add", qsTr("相加（旧版）")]
    ]
    // The old additive mode is offered only to a clip that already uses it.
    readonly property var shownBlendModes: blendModes.filter(function(mode) {
        return mode[0] !== "add" || values.blendMode === "add"
    })
    readonly property int blendIndex: {
        for (var i = 0; i < shownBlendModes.length; ++i) {
            if (shownBlendModes[i][0] === values.blendMode)
                return i
        }
        return 0
    }


    spacing: 10
    enabled: !Program.editor.busy && (info.locked !== true || info.visualProcessingOnly === true)

    function number(key, fallback) {
        var stored = Number(values[key])
        return values[key] === undefined || values[key] === null || !isFinite(stored) ? fallback : stored
    }

    // Defaults and bounds of the keys this page shows come from the settings schema.
    function low(key, factor) {
        return SettingSchema.low(Program.settingSchema, key, factor)
    }

    function high(key, factor) {
        return SettingSchema.high(Program.settingSchema, key, factor)
    }

    function isMixed(key) {
        return mixed.indexOf(key) >= 0
    }

    component Caption: RowLabel {
    }

    component Unit: Text {
        color: Tone.muted
        font.pixelSize: Tone.px(10)
    }

    // A clip number of the placement rows: the stored value times `factor`, written back divided.
    component ClipNumber: NumberControl {
        id: clipNumber

        property string key: ""
        property real factor: 1
        property real fallback: 0

        Layout.fillWidth: true
        inputValue: Math.round(page.number(key, fallback) * factor)
        mixed: page.isMixed(key)
        onValueModified: page.host.setValue(key, factor === 1 ? value : value / factor)
    }

    FoldSection {
        objectName: "positionSizeToggle"
        host: page.host
        title: qsTr("位置大小")
        group: "transform"
        showSwitch: false

        unfoldedBody: ColumnLayout {
            spacing: 8

            RowLayout {
                Layout.fillWidth: true
                spacing: 6

                Caption {
                    text: qsTr("缩放")
                }

                ClipNumber {
                    objectName: "clipScaleX"
                    key: "scaleX"
                    factor: 100
                    fallback: SettingSchema.fallback(Program.settingSchema, "scaleX")
                    from: page.low(key, factor)
                    to: page.high(key, factor)
                }

                Unit {
                    text: "%"
                }

                KeyButton {
                    host: page.host
                    group: "scale"
                }
            }

            OptionCheck {
                objectName: "clipUniformScale"
                text: qsTr("等比缩放")
                checked: page.values.uniform === true
                onClicked: {
                    page.host.setValue("uniform", checked)
                    checked = Qt.binding(function() { return page.values.uniform === true })
                }
            }

            RowLayout {
                visible: page.values.uniform !== true
                Layout.fillWidth: true
                spacing: 6

                Caption {
                    text: qsTr("缩放 Y")
                }

                ClipNumber {
                    objectName: "clipScaleY"
                    key: "scaleY"
                    factor: 100
                    fallback: SettingSchema.fallback(Program.settingSchema, "scaleY")
                    from: page.low(key, factor)
                    to: page.high(key, factor)
                }

                Unit {
                    text: "%"
                }

                KeyButton {
                    host: page.host
                    group: "scale"
                }
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: 4

                Caption {
                    text: qsTr("位置")
                }

                Unit {
                    text: "X"
                }

                ClipNumber {
                    objectName: "clipPositionX"
                    key: "x"
                }

                Unit {
                    text: "Y"
                }

                ClipNumber {
                    objectName: "clipPositionY"
                    key: "y"
                }

                KeyButton {
                    host: page.host
                    group: "position"
                }
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: 6

                Caption {
                    text: qsTr("旋转")
                }

                ClipNumber {
                    objectName: "clipRotation"
                    key: "rotation"
                    from: page.low("inspector:pictureRotationShown")
                    to: page.high("inspector:pictureRotationShown")
                }

                Unit {
                    text: "°"
                }

                KeyButton {
                    host: page.host
                    group: "rotation"
                }
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: 6

                Caption {
                    text: qsTr("圆角")
                }

                ClipNumber {
                    objectName: "clipRadius"
                    key: "radius"
                    from: page.low(key)
                    to: page.high(key)
                }

                ToolButton {
                    objectName: "clipRadiusCorners"
                    implicitWidth: 24
                    implicitHeight: 24
                    checkable: true
                    checked: page.cornersOpen
                    focusPolicy: Qt.NoFocus
                    text: "⚙"
                    ToolTip.visible: hovered
                    ToolTip.delay: 500
                    ToolTip.text: qsTr("分别设置四个角")
                    onToggled: page.cornersOpen = checked
                }

                KeyButton {
                    host: page.host
                    group: "radius"
                }
            }

            GridLayout {
                objectName: "clipRadiusGrid"
                visible: page.cornersOpen
                Layout.fillWidth: true
                columns: 4
                columnSpacing: 4
                rowSpacing: 4

                // By index, so a change of language rewrites the entries' texts instead of making them anew.
                Repeater {
                    id: cornerEntries
                    readonly property var entries: [["radiusTL", qsTr("左上")], ["radiusTR", qsTr("右上")], ["radiusBL", qsTr("左下")],
                            ["radiusBR", qsTr("右下")]]
                    model: entries.length

                    delegate: Item {
                        required property int index
                        readonly property var modelData: cornerEntries.entries[index]

                        Layout.columnSpan: 2
                        Layout.fillWidth: true
                        implicitHeight: 28

                        Text {
                            width: 30
                            anchors.verticalCenter: parent.verticalCenter
                            text: parent.modelData[1]
                            color: Tone.muted
                            font.pixelSize: Tone.px(10)
                        }

                        NumberControl {
                            objectName: "clip-" + parent.modelData[0]
                            x: 32
                            width: parent.width - 32
                            from: page.low(parent.modelData[0])
                            to: page.high(parent.modelData[0])
                            inputValue: Math.round(page.number(parent.modelData[0], page.number("radius", 0)))
                            mixed: page.isMixed(parent.modelData[0])
                            onValueModified: page.host.setValue(parent.modelData[0], value)
                        }
                    }
                }
            }

            RowLayout {
                objectName: "clipAlignment"
                Layout.fillWidth: true
                spacing: 2

                Repeater {
                    id: alignEntries
                    readonly property var entries: [["⊢", "left", qsTr("左对齐")], ["↔", "centerX", qsTr("水平居中对齐")], ["⊣", "right", qsTr("右对齐")],
                            ["⊤", "top", qsTr("顶对齐")], ["↕", "centerY", qsTr("垂直居中对齐")], ["⊥", "bottom", qsTr("底对齐")],
                            ["⋮", "distributeX", qsTr("水平分布")], ["⋯", "distributeY", qsTr("垂直分布")]]
                    model: entries.length

                    delegate: InspectorButton {
                        required property int index
                        readonly property var modelData: alignEntries.entries[index]

                        objectName: "align-" + modelData[1]
                        Layout.fillWidth: true
                        Layout.preferredWidth: 24
                        text: modelData[0]
                        enabled: modelData[1].indexOf("distribute") !== 0 || Number(page.info.videoCount) >= 3
                        ToolTip.visible: hovered
                        ToolTip.delay: 500
                        ToolTip.text: modelData[2]
                        onClicked: Program.editor.alignSelectedClips(modelData[1])
                    }
                }
            }
        }
    }

    FoldSection {
        objectName: "blendSection"
        host: page.host
        title: qsTr("混合")
        group: "blend"
        sectionEnabled: page.values.blendEnabled !== false
        onToggled: value => page.host.setValue("blendEnabled", value)

        unfoldedBody: ColumnLayout {
            spacing: 8

            RowLayout {
                Layout.fillWidth: true
                spacing: 6

                Caption {
                    text: qsTr("混合模式")
                }

                ChoiceButton {
                    id: blendButton
                    objectName: "clipBlendMode"
                    Layout.fillWidth: true
                    shown: page.shownBlendModes[page.blendIndex][1]
                    onClicked: page.host.openBelow(blendMenu, blendButton)
                }

                ChoiceMenu {
                    id: blendMenu
                    objectName: "clipBlendMenu"
                    labels: page.shownBlendModes.map(function(mode) { return mode[1] })
                    checks: page.shownBlendModes.map(function(mode, index) { return index === page.blendIndex })
                    onChosen: index => page.host.setValue("blendMode", page.shownBlendModes[index][0])
                }

                HelpHint {
                    helpKey: "blendMode"
                    label: qsTr("混合模式")
                }
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: 6

                Caption {
                    text: qsTr("不透明度")
                }

                ClipNumber {
                    objectName: "clipOpacity"
                    key: "opacity"
                    fallback: SettingSchema.fallback(Program.settingSchema, "opacity")
                    from: page.low(key)
                    to: page.high(key)
                }

                Unit {
                    text: "%"
                }

                KeyButton {
                    host: page.host
                    group: "opacity"
                }
            }
        }
    }

    FoldSection {
        objectName: "deformSection"
        host: page.host
        title: qsTr("变形")
        group: "deform"
        sectionEnabled: page.values.deformEnabled === true
        onToggled: value => page.host.setValue("deformEnabled", value)

        unfoldedBody: ColumnLayout {
            spacing: 8

            Repeater {
                id: deformEntries
                readonly property var entries: [["deformTLX", qsTr("左上") + " X"], ["deformTLY", qsTr("左上") + " Y"],
                        ["deformTRX", qsTr("右上") + " X"], ["deformTRY", qsTr("右上") + " Y"],
                        ["deformBLX", qsTr("左下") + " X"], ["deformBLY", qsTr("左下") + " Y"],
                        ["deformBRX", qsTr("右下") + " X"], ["deformBRY", qsTr("右下") + " Y"]]
                model: entries.length

                delegate: NumberControl {
                    required property int index
                    readonly property var modelData: deformEntries.entries[index]

                    source: "clip"
                    host: page.host
                    propertyKey: modelData[0]
                    label: modelData[1]
                    from: page.low(propertyKey)
                    to: page.high(propertyKey)
                }
            }

            InspectorButton {
                objectName: "deformationEditing"
                visible: !page.host.multiMode
                Layout.fillWidth: true
                checkable: true
                checked: Program.editor.deformationEditing
                text: checked ? qsTr("结束拖拽变形") : qsTr("在播放器拖拽变形")
                onClicked: {
                    var on = checked
                    checked = Qt.binding(function() { return Program.editor.deformationEditing })
                    Program.editor.pauseForPropertyEdit()
                    Program.editor.deformationEditing = on
                }
            }
        }
    }

    FoldSection {
        objectName: "strokeSection"
        host: page.host
        title: qsTr("描边")
        group: "stroke"
        sectionEnabled: page.values.strokeEnabled === true
        onToggled: value => page.host.setValue("strokeEnabled", value)

        unfoldedBody: ColumnLayout {
            spacing: 8

            RowLayout {
                Layout.fillWidth: true
                spacing: 2

                Repeater {
                    id: strokeEntries
                    readonly property var entries: [qsTr("无"), qsTr("单层描边"), qsTr("发光描边"), qsTr("虚线描边"), qsTr("手绘描边")]
                    model: entries.length

                    delegate: ChoiceToggle {
                        required property int index
                        readonly property var modelData: strokeEntries.entries[index]

                        objectName: "strokeType-" + index
                        Layout.fillWidth: true
                        Layout.preferredWidth: 40
                        leftPadding: 2
                        rightPadding: 2
                        text: modelData
                        chosen: Math.round(page.number("strokeType", 0)) === index
                        onClicked: page.host.setValue("strokeType", index)
                    }
                }
            }

            EffectColor {
                host: page.host
                propertyKey: "strokeColor"
            }

            NumberControl {
                source: "clip"
                host: page.host
                label: qsTr("大小")
                from: page.low(propertyKey)
                to: page.high(propertyKey)
                propertyKey: "strokeSize"
            }

            NumberControl {
                source: "clip"
                host: page.host
                label: qsTr("不透明度")
                from: page.low(propertyKey)
                to: page.high(propertyKey)
                propertyKey: "strokeOpacity"
            }
        }
    }

    FoldSection {
        objectName: "shadowSection"
        host: page.host
        title: qsTr("阴影")
        group: "shadow"
        sectionEnabled: page.values.shadowEnabled === true
        onToggled: value => page.host.setValue("shadowEnabled", value)

        unfoldedBody: ColumnLayout {
            spacing: 8

            EffectColor {
                host: page.host
                propertyKey: "shadowColor"
            }

            NumberControl {
                source: "clip"
                host: page.host
                label: qsTr("不透明度")
                from: page.low(propertyKey)
                to: page.high(propertyKey)
                propertyKey: "shadowOpacity"
            }

            NumberControl {
                source: "clip"
                host: page.host
                label: qsTr("模糊度")
                from: page.low(propertyKey)
                to: page.high(propertyKey)
                propertyKey: "shadowBlur"
            }

            NumberControl {
                source: "clip"
                host: page.host
                label: qsTr("距离")
                from: page.low(propertyKey)
                to: page.high(propertyKey)
                propertyKey: "shadowDistance"
            }

            NumberControl {
                source: "clip"
                host: page.host
                label: qsTr("角度")
                from: page.low(propertyKey)
                to: page.high(propertyKey)
                propertyKey: "shadowAngle"
            }
        }
    }

    FoldSection {
        objectName: "stabilizeSection"
        visible: page.info.videoOnly === true
        host: page.host
        title: qsTr("视频防抖")
        group: "stabilize"
        showActions: false
        sectionEnabled: page.values.stabilizeEnabled === true
        onToggled: value => page.host.setValue("stabilizeEnabled", value)

        unfoldedBody: ColumnLayout {
            spacing: 8

            EffectChoice {
                host: page.host
                label: qsTr("防抖等级")
                propertyKey: "stabilizeMode"
                choices: [qsTr("推荐"), qsTr("裁剪最少"), qsTr("最稳定")]
                codes: [0, 1, 2]
            }
        }
    }

    FoldSection {
        objectName: "motionSection"
        visible: page.info.videoOnly === true
        host: page.host
        title: qsTr("运动模糊")
        group: "motion"
        showActions: false
        sectionEnabled: page.values.motionEnabled === true
        onToggled: value => page.host.setValue("motionEnabled", value)

        unfoldedBody: ColumnLayout {
            spacing: 8

            NumberControl {
                source: "clip"
                host: page.host
                label: qsTr("模糊程度")
                from: page.low(propertyKey)
                to: page.high(propertyKey)
                propertyKey: "motionAmount"
            }

            NumberControl {
                source: "clip"
                host: page.host
                label: qsTr("融合程度")
                from: page.low(propertyKey)
                to: page.high(propertyKey)
                propertyKey: "motionFusion"
            }

            EffectChoice {
                host: page.host
                label: qsTr("模糊方向")
                propertyKey: "motionDirection"
                choices: [qsTr("双向"), qsTr("前导"), qsTr("后尾")]
                codes: [0, 1, 2]
            }

            EffectChoice {
                host: page.host
                label: qsTr("模糊次数")
                propertyKey: "motionSamples"
                choices: [qsTr("1 次"), qsTr("2 次"), qsTr("4 次"), qsTr("6 次")]
                codes: [1, 2, 4, 6]
            }
        }
    }
}
