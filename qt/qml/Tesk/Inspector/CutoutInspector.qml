pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tesk
import "../Controls/SettingSchema.js" as SettingSchema

// The cut-out page of one clip's picture: the portrait cut-out, the custom cut-out painted on
// the monitor, and the chroma key with its eyedropper.
ColumnLayout {
    id: page

    required property InspectorHost host
    readonly property var values: host.clipValues
    readonly property var info: Program.editor.selectionInfo
    readonly property var strokes: values.cutoutStrokes || []
    readonly property bool applied: values.cutoutApplied === true
    // A smart selection of the older form is identified again before it can be applied.
    readonly property bool oldSmartSelection: strokes.some(function(stroke) {
        return stroke && stroke.smart === true && (stroke.mask === undefined || stroke.mask === null)
    })
    readonly property bool canApply: strokes.some(function(stroke) { return stroke && stroke.erase !== true })
    readonly property var cutoutOutlines: [
        qsTr("无"), qsTr("单层描边"), qsTr("虚线描边"), qsTr("撕纸描边"), qsTr("手绘描边"), qsTr("发光描边"),
        qsTr("三层描边"), qsTr("偏移描边"), qsTr("折纸描边")
    ]

    spacing: 10
    enabled: !Program.editor.busy && info.locked !== true && Program.editor.selectedClipIndices.length === 1

    function number(key, fallback) {
        var stored = Number(values[key])
        return values[key] === undefined || values[key] === null || !isFinite(stored) ? fallback : stored
    }

    FoldSection {
        objectName: "portraitSection"
        visible: !page.host.codeMode
        host: page.host
        title: qsTr("智能抠像")
        group: "portrait"
        showKeys: false
        showInvert: true
        inverted: page.values.portraitInverted === true
        sectionEnabled: page.values.portraitEnabled === true
        onToggled: value => Program.editor.enableBeauty("portrait", value)
        onInvertRequested: page.host.setValue("portraitInverted", !inverted)
        onResetRequested: Program.editor.resetBeauty("portrait")

        RowLayout {
            Layout.fillWidth: true
            spacing: 6

            RowLabel {
                text: qsTr("效果")
            }

            ChoiceButton {
                id: modeButton
                objectName: "portraitMode"
                Layout.fillWidth: true
                shown: Math.round(page.number("portraitMode", 0)) === 1 ? qsTr("精细") : qsTr("基础")
                onClicked: page.host.openBelow(modeMenu, modeButton)
            }

            ChoiceMenu {
                id: modeMenu
                objectName: "portraitModeMenu"
                labels: [qsTr("基础"), qsTr("精细")]
                checks: [Math.round(page.number("portraitMode", 0)) !== 1, Math.round(page.number("portraitMode", 0)) === 1]
                onChosen: index => {
                    page.host.setValue("portraitMode", index)
                    Program.editor.analyzePeople(index === 1, true)
                }
            }
        }

        NumberControl {
            source: "clip"
            host: page.host
            label: qsTr("羽化")
            propertyKey: "portraitFeather"
            animation: false
        }

        NumberControl {
            source: "clip"
            host: page.host
            label: qsTr("边缘缩放")
            propertyKey: "portraitExpand"
            rangeName: "portraitExpandShown"
            animation: false
        }

        FoldSection {
            objectName: "portraitOutlineSection"
            host: page.host
            title: qsTr("抠像描边")
            group: "portraitOutline"
            showActions: false
            sectionEnabled: page.values.portraitOutlineEnabled === true
            onToggled: value => page.host.setValue("portraitOutlineEnabled", value)

            MatteOutline {
                host: page.host
                prefix: "portraitOutline"
                animation: false
                options: page.cutoutOutlines
            }
        }
    }

    FoldSection {
        objectName: "customCutoutSection"
        visible: !page.host.codeMode
        host: page.host
        title: qsTr("自定义抠像")
        group: "customCutout"
        showKeys: false
        showInvert: true
        invertEnabled: page.applied
        inverted: page.values.cutoutInverted === true
        sectionEnabled: page.values.cutoutEnabled === true
        onToggled: value => {
            page.host.setValue("cutoutEnabled", value)
            if (!value)
                page.host.matteTool = ""
        }
        onInvertRequested: page.host.setValue("cutoutInverted", !inverted)
        onResetRequested: {
            if (Program.editor.resetClipProperties("customCutout"))
                page.host.matteTool = ""
        }

        MatteTools {
            host: page.host
        }

        NumberControl {
            source: "clip"
            host: page.host
            label: qsTr("画笔 / 橡皮")
            propertyKey: "cutoutBrushSize"
            defaultValue: SettingSchema.fallback(Program.settingSchema, propertyKey)
            animation: false
        }

        NumberControl {
            source: "clip"
            host: page.host
            enabled: page.applied
            opacity: enabled ? 1 : 0.42
            label: qsTr("羽化")
            propertyKey: "cutoutFeather"
            animation: false
        }

        NumberControl {
            source: "clip"
            host: page.host
            enabled: page.applied
            opacity: enabled ? 1 : 0.42
            label: qsTr("边缘缩放")
            propertyKey: "cutoutExpand"
            animation: false
        }

        InspectorButton {
            objectName: "applyCutout"
            Layout.fillWidth: true
            enabled: page.canApply
            text: page.oldSmartSelection ? qsTr("重新识别对象") : page.applied ? qsTr("更新跟随") : qsTr("应用效果")
            onClicked: {
                if (Program.editor.applyCustomCutout())
                    page.host.matteTool = ""
            }
        }

        ColumnLayout {
            objectName: "appliedCutoutRows"
            visible: page.applied
            Layout.fillWidth: true
            spacing: 8

            OptionCheck {
                objectName: "cutoutUniform"
                text: qsTr("等比缩放")
                checked: page.values.cutoutUniform === true
                onClicked: {
                    page.host.setValue("cutoutUniform", checked)
                    checked = Qt.binding(function() { return page.values.cutoutUniform === true })
                }
            }

            Repeater {
                model: [["cutoutScaleX", qsTr("宽度 / %")], ["cutoutScaleY", qsTr("高度 / %")]]

                delegate: RowLayout {
                    id: scaleRow

                    required property var modelData

                    Layout.fillWidth: true
                    spacing: 6

                    RowLabel {
                        text: scaleRow.modelData[1]
                    }

                    NumberControl {
                        objectName: scaleRow.modelData[0]
                        Layout.fillWidth: true
                        from: SettingSchema.low(Program.settingSchema, scaleRow.modelData[0], 100)
                        to: SettingSchema.high(Program.settingSchema, scaleRow.modelData[0], 100)
                        inputValue: Math.round(page.number(scaleRow.modelData[0], SettingSchema.fallback(Program.settingSchema, scaleRow.modelData[0])) * 100)
                        onValueModified: page.host.setValue(scaleRow.modelData[0], value / 100)
                    }
                }
            }

            NumberControl {
                source: "clip"
                host: page.host
                label: qsTr("位置 X")
                propertyKey: "cutoutX"
                animation: false
            }

            NumberControl {
                source: "clip"
                host: page.host
                label: qsTr("位置 Y")
                propertyKey: "cutoutY"
                animation: false
            }

            FoldSection {
                objectName: "cutoutOutlineSection"
                host: page.host
                title: qsTr("抠像描边")
                group: "cutoutOutline"
                showActions: false
                sectionEnabled: page.values.cutoutOutlineEnabled === true
                onToggled: value => page.host.setValue("cutoutOutlineEnabled", value)

                MatteOutline {
                    host: page.host
                    prefix: "cutoutOutline"
                    animation: false
                    options: page.cutoutOutlines
                }
            }
        }
    }

    FoldSection {
        objectName: "chromaSection"
        host: page.host
        title: qsTr("色度抠图")
        group: "chroma"
        sectionEnabled: page.values.chromaEnabled === true
        onToggled: value => page.host.setValue("chromaEnabled", value)

        RowLayout {
            Layout.fillWidth: true
            spacing: 6

            InspectorButton {
                objectName: "chromaEyedropper"
                text: qsTr("⌖ 取色")
                onClicked: {
                    page.host.chromaScreen = true
                    Program.editor.pickScreenColor()
                }
            }

            EffectColor {
                host: page.host
                propertyKey: "chromaColor"
                animation: false
            }
        }

        Repeater {
            model: [["chromaStrength", qsTr("强度")], ["chromaShadow", qsTr("阴影")], ["chromaFeather", qsTr("边缘羽化")],
                    ["chromaCleanup", qsTr("边缘清除")]]

            delegate: NumberControl {
                required property var modelData

                source: "clip"
                host: page.host
                label: modelData[1]
                propertyKey: modelData[0]
            }
        }
    }
}
