import QtQuick
import QtQuick.Controls
import Tesk

// A 3 px line that shows the editor's long task: its progress, or a moving stripe while the
// task reports none.
ProgressBar {
    id: bar

    implicitHeight: 3
    padding: 0
    from: 0
    to: 1
    visible: Program.editor.taskActive
    indeterminate: Program.editor.taskProgress < 0
    value: Math.max(0, Program.editor.taskProgress)

    background: Rectangle {
        implicitHeight: 3
        color: Tone.color("#35434f")
    }

    contentItem: Item {
        id: track
        implicitHeight: 3
        clip: true

        Rectangle {
            id: fill
            objectName: "taskProgressFill"
            height: track.height
            width: bar.indeterminate ? track.width * 0.24 : track.width * bar.position
            color: Tone.color("#32efa5")

            NumberAnimation on x {
                id: stripe
                from: -fill.width
                to: track.width
                duration: 1100
                loops: Animation.Infinite
                running: bar.visible && bar.indeterminate
                onRunningChanged: {
                    if (!running)
                        fill.x = 0
                }
            }
        }
    }
}
