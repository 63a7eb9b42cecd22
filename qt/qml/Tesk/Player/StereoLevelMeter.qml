pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Tesk
import "LevelMeterScale.js" as LevelMeterScale

// The peak level of what is heard: two bars of ten segments and, with room, a readout in dB.
Item {
    id: meter

    property real leftLevel: -60
    property real rightLevel: -60
    property bool compact: false

    implicitWidth: compact ? 17 : 84
    implicitHeight: 30
    clip: true

    Row {
        spacing: 3

        Repeater {
            model: 2

            delegate: Item {
                id: bar

                required property int index
                readonly property real level: index === 0 ? meter.leftLevel : meter.rightLevel

                objectName: index === 0 ? "audioLevelLeftBar" : "audioLevelRightBar"
                width: 7
                height: 30

                Column {
                    spacing: 1

                    Repeater {
                        model: LevelMeterScale.segments

                        delegate: Rectangle {
                            required property int index
                            readonly property bool lit: LevelMeterScale.lit(bar.level, index)

                            width: 7
                            height: 1.5
                            radius: 0.5
                            color: Tone.color(lit ? LevelMeterScale.litColour(index) : "#303740")
                        }
                    }
                }

                Text {
                    y: 24
                    width: 7
                    horizontalAlignment: Text.AlignHCenter
                    text: bar.index === 0 ? "L" : "R"
                    color: Tone.color("#9caab7")
                    font.pixelSize: Tone.px(8)
                }
            }
        }
    }

    Column {
        objectName: "audioLevelReadout"
        visible: !meter.compact
        x: 22
        spacing: 1

        Text {
            text: "L " + LevelMeterScale.readout(meter.leftLevel) + " dB"
            color: Tone.color("#9caab7")
            font.pixelSize: Tone.px(9)
        }

        Text {
            text: "R " + LevelMeterScale.readout(meter.rightLevel) + " dB"
            color: Tone.color("#9caab7")
            font.pixelSize: Tone.px(9)
        }
    }

    HoverHandler {
        id: hover
    }

    ToolTip.visible: hover.hovered
    ToolTip.text: qsTr("双声道实时峰值 · dBFS · 顶部为 0 dBFS")
}
