import QtQuick
import Tesk

// The rounded background of a side list.
Rectangle {
    radius: 6
    color: Tone.color("#242e38")
}
