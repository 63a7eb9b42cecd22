pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tesk

// The graphic page of selected graphics: size, place, alignment, opacity and vertex editing,
// then fill, stroke, corner rounding and shadow. Every value is a key of the text style.
ColumnLayout {
    id: page

    required property InspectorHost host
    readonly property var style: Program.editor.textStyle
    readonly property var graphic: {
        var subtitle = Program.editor.selectedText.subtitle
        return subtitle && subtitle.graphic ? subtitle.graphic : null
    }
    // Only a hand-drawn shape has vertices to edit, and only one at a time.
    readonly property bool customShape: !host.multiMode && graphic !== null && graphic.kind === "custom"

    spacing: 12

    function send(key, value) {
        var values = {}
        values[key] = value
        return Program.editor.setTextProperties(values)
    }

    FoldSection {
        objectName: "graphicSection-shapeBasic"
        host: page.host
        title: qsTr("基础")
        group: "text:shapeBasic"
        showSwitch: false

        NumberControl {
            source: "text"
            host: page.host
            label: qsTr("宽度")
            propertyKey: "textShapeWidth"
        }

        NumberControl {
            source: "text"
            host: page.host
            label: qsTr("高度")
            propertyKey: "textShapeHeight"
        }

        NumberControl {
            source: "text"
            host: page.host
            label: qsTr("缩放")
            propertyKey: "scaleX"
            factor: 100
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 6

            RowLabel {
                text: qsTr("等比缩放")
            }

            Item {
                Layout.fillWidth: true
            }

            InspectorSwitch {
                objectName: "graphicUniformScale"
                checked: page.style.uniform === true
                onToggled: {
                    page.send("uniform", checked)
                    checked = Qt.binding(function() { return page.style.uniform === true })
                }
            }
        }

        NumberControl {
            source: "text"
            host: page.host
            label: "X"
            propertyKey: "x"
        }

        NumberControl {
            source: "text"
            host: page.host
            label: "Y"
            propertyKey: "y"
        }

        NumberControl {
            source: "text"
            host: page.host
            label: qsTr("旋转")
            propertyKey: "rotation"
        }

        RowLayout {
            objectName: "graphicAlignment"
            Layout.fillWidth: true
            spacing: 2

            // By index, so a change of language rewrites the entries' texts instead of making them anew.
            Repeater {
                id: alignEntries
                readonly property var entries: [["⊢", "left", qsTr("左对齐")], ["↔", "centerX", qsTr("水平居中对齐")], ["⊣", "right", qsTr("右对齐")],
                        ["⊤", "top", qsTr("顶对齐")], ["↕", "centerY", qsTr("垂直居中对齐")], ["⊥", "bottom", qsTr("底对齐")]]
                model: entries.length

                delegate: InspectorButton {
                    required property int index
                    readonly property var modelData: alignEntries.entries[index]

                    objectName: "graphicAlign-" + modelData[1]
                    Layout.fillWidth: true
                    Layout.preferredWidth: 24
                    text: modelData[0]
                    ToolTip.visible: hovered
                    ToolTip.delay: 500
                    ToolTip.text: modelData[2]
                    onClicked: Program.editor.alignSelectedClips(modelData[1])
                }
            }
        }

        NumberControl {
            source: "text"
            host: page.host
            label: qsTr("不透明度")
            propertyKey: "textShapeOpacity"
        }

        InspectorButton {
            objectName: "graphicVertexEditing"
            visible: page.customShape
            Layout.fillWidth: true
            text: Program.editor.graphicEditing ? qsTr("完成形状编辑") : qsTr("编辑顶点")
            onClicked: Program.editor.graphicEditing = !Program.editor.graphicEditing
        }
    }

    ShapeSection {
        title: qsTr("填充")
        name: "shapeFill"

        EffectColor {
            host: page.host
            propertyKey: "textShapeFillColor"
        }

        NumberControl {
            source: "text"
            host: page.host
            label: qsTr("不透明度")
            propertyKey: "textShapeFillOpacity"
        }
    }

    ShapeSection {
        title: qsTr("描边")
        name: "shapeStroke"

        TextChoice {
            host: page.host
            label: qsTr("样式")
            propertyKey: "textShapeStrokeStyle"
            choices: [qsTr("实线"), qsTr("虚线"), qsTr("点线")]
        }

        EffectColor {
            host: page.host
            propertyKey: "textShapeStrokeColor"
        }

        NumberControl {
            source: "text"
            host: page.host
            label: qsTr("粗细")
            propertyKey: "textShapeStrokeSize"
            rangeName: "shapeStrokeSizeShown"
        }

        NumberControl {
            source: "text"
            host: page.host
            label: qsTr("不透明度")
            propertyKey: "textShapeStrokeOpacity"
        }
    }

    ShapeSection {
        title: qsTr("圆角")
        name: "shapeRound"

        NumberControl {
            source: "text"
            host: page.host
            label: qsTr("圆角大小")
            propertyKey: "textShapeRoundRadius"
        }
    }

    ShapeSection {
        title: qsTr("阴影")
        name: "shapeShadow"

        EffectColor {
            host: page.host
            propertyKey: "textShapeShadowColor"
        }

        NumberControl {
            source: "text"
            host: page.host
            label: qsTr("距离")
            propertyKey: "textShapeShadowDistance"
        }

        NumberControl {
            source: "text"
            host: page.host
            label: qsTr("角度")
            propertyKey: "textShapeShadowAngle"
        }

        NumberControl {
            source: "text"
            host: page.host
            label: qsTr("不透明度")
            propertyKey: "textShapeShadowOpacity"
        }
    }

    // A section whose switch is the text key of its group ("textShapeFillEnabled").
    component ShapeSection: FoldSection {
        property string name: ""
        readonly property string switchKey: "text" + name.charAt(0).toUpperCase() + name.substring(1) + "Enabled"

        objectName: "graphicSection-" + name
        group: "text:" + name
        host: page.host
        sectionEnabled: page.style[switchKey] === true
        onToggled: value => page.send(switchKey, value)
    }
}
