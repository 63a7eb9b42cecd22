pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Tesk

// The outline of a matte: a grid of styles, each writing its position in `options` to the
// prefix's Type key, then the outline's colour, size and opacity.
ColumnLayout {
    id: outline

    required property InspectorHost host
    property string prefix: ""
    property bool animation: true
    property var options: []
    readonly property int chosenType: {
        var stored = Number(host.clipValues[prefix + "Type"])
        return isFinite(stored) ? Math.round(stored) : 0
    }

    Layout.fillWidth: true
    spacing: 8

    GridLayout {
        Layout.fillWidth: true
        columns: 3
        columnSpacing: 4
        rowSpacing: 4

        Repeater {
            model: outline.options

            delegate: ChoiceToggle {
                required property int index
                required property string modelData

                objectName: outline.prefix + "Type-" + index
                Layout.fillWidth: true
                Layout.preferredWidth: 40
                leftPadding: 2
                rightPadding: 2
                text: modelData
                chosen: outline.chosenType === index
                onClicked: outline.host.setValue(outline.prefix + "Type", index)
            }
        }
    }

    EffectColor {
        host: outline.host
        propertyKey: outline.prefix + "Color"
        animation: outline.animation
    }

    NumberControl {
        source: "clip"
        host: outline.host
        label: qsTr("大小")
        propertyKey: outline.prefix + "Size"
        animation: outline.animation
    }

    NumberControl {
        source: "clip"
        host: outline.host
        label: qsTr("不透明度")
        propertyKey: outline.prefix + "Opacity"
        animation: outline.animation
    }
}
