import QtQuick
import QtQuick.Controls
import Tesk

// The inside of TaskProgressBar: a fill as wide as the bar's position, or a stripe that runs
// across while the bar is indeterminate. A file of its own, so that the bar's contentItem stays
// deferred while the fill and its animation still reach each other by id.
Item {
    id: track

    required property ProgressBar progress

    implicitHeight: 3
    clip: true

    Rectangle {
        id: fill
        objectName: "taskProgressFill"
        height: track.height
        width: track.progress.indeterminate ? track.width * 0.24 : track.width * track.progress.position
        color: Tone.color("#32efa5")

        NumberAnimation on x {
            from: -fill.width
            to: track.width
            duration: 1100
            loops: Animation.Infinite
            running: track.progress.visible && track.progress.indeterminate
            onRunningChanged: {
                if (!running)
                    fill.x = 0
            }
        }
    }
}
