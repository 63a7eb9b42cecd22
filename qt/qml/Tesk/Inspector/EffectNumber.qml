import QtQuick
import QtQuick.Layouts
import Tesk

// A labelled number bound to one clip value: every change sends a one-key patch.
RowLayout {
    id: row

    required property Item host
    property string label: ""
    property string propertyKey: ""
    property int minimum: 0
    property int maximum: 100
    property bool animation: true
    property int defaultValue: 0
    readonly property var stored: host.clipValues[propertyKey]
    readonly property string unit: propertyKey.endsWith("Opacity") || propertyKey.indexOf("motion") === 0 ? "%"
                                   : propertyKey.endsWith("Angle") ? "°" : ""
    readonly property alias number: number

    Layout.fillWidth: true
    spacing: 6

    RowLabel {
        text: row.label
    }

    ScrubNumber {
        id: number
        objectName: "effectNumber-" + row.propertyKey
        Layout.fillWidth: true
        from: row.minimum
        to: row.maximum
        inputValue: row.stored === undefined || row.stored === null ? row.defaultValue : Math.round(Number(row.stored))
        mixed: (row.host.clipValues.mixed || []).indexOf(row.propertyKey) >= 0
        onValueModified: row.host.setValue(row.propertyKey, value)
    }

    Text {
        visible: row.unit !== ""
        text: row.unit
        color: Tone.muted
        font.pixelSize: Tone.px(10)
    }

    KeyButton {
        host: row.host
        group: row.propertyKey
        visible: row.animation
    }

    HelpHint {
        helpKey: row.propertyKey
        label: row.label
    }
}
