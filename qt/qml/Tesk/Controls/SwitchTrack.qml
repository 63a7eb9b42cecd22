import QtQuick
import Tesk

// The track and knob of the themed on/off switches.
Rectangle {
    id: track

    property bool on: false

    implicitWidth: 32
    implicitHeight: 18
    radius: 9
    color: on ? Tone.switchOn : Tone.switchOff
    border.color: on ? Tone.switchOnLine : Tone.switchOffLine

    Rectangle {
        x: track.on ? 16 : 2
        y: 2
        width: 14
        height: 14
        radius: 7
        color: track.on ? Tone.switchKnobOn : Tone.switchKnobOff
    }
}
