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

    contentItem: TaskProgressTrack {
        progress: bar
    }
}
