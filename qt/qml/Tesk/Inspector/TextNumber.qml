import QtQuick
import QtQuick.Layouts
import Tesk

// A labelled number bound to one text style value, shown multiplied by `factor`.
RowLayout {
    id: row

    required property Item host
    property string label: ""
    property string propertyKey: ""
    property real minimum: 0
    property real maximum: 100
    property real factor: 1
    property int precision: 0
    property bool animation: true
    property bool slider: true
    readonly property var stored: editor.textStyle[propertyKey]

    Layout.fillWidth: true
    spacing: 6

    RowLabel {
        text: row.label
    }

    ParameterNumber {
        objectName: "textNumber-" + row.propertyKey
        Layout.fillWidth: true
        from: row.minimum
        to: row.maximum
        decimals: row.precision
        step: Math.pow(10, -row.precision)
        showSlider: row.slider
        inputValue: (row.stored === undefined || row.stored === null ? 0 : Number(row.stored)) * row.factor
        mixed: (editor.textStyle.mixed || []).indexOf(row.propertyKey) >= 0
        onValueModified: {
            var values = {}
            values[row.propertyKey] = value / row.factor
            editor.setTextProperties(values)
        }
    }

    KeyButton {
        host: row.host
        group: "text:" + row.propertyKey
        visible: row.animation
    }

    HelpHint {
        helpKey: row.propertyKey
        label: row.label
    }
}
