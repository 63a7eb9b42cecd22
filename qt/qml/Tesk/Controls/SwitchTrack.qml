import QtQuick
import Tesk

// The track and knob of the themed on/off switches.
Rectangle {
    id: track

    property bool on: false

    implicitWidth: 32
    implicitHeight: 18
    radius: 9
    color: on ? Tone.color("#598f78") : Tone.color("#171e27")
    border.color: on ? Tone.color("#74a58f") : Tone.color("#536476")

    Rectangle {
        x: track.on ? 16 : 2
        y: 2
        width: 14
        height: 14
        radius: 7
        color: track.on ? Tone.color("#dce8e1") : Tone.color("#8694a4")
    }
}
