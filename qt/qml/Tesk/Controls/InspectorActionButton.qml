import QtQuick
import QtQuick.Controls
import Tesk

// The small push button of the inspector, the library and the dialogs.
Button {
    id: button

    implicitHeight: 28
    padding: 6
    font.pixelSize: Tone.px(11)

    contentItem: Text {
        text: button.text
        font: button.font
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        color: button.enabled ? Tone.color("#d2dbe6") : Tone.color("#6c7785")
    }

    background: Rectangle {
        radius: 6
        color: button.checked ? Tone.color("#304b40")
                              : button.down ? Tone.color("#3a4651") : button.hovered ? Tone.color("#333d47") : Tone.color("#292f37")
        border.color: button.checked ? Tone.color("#86d9b7") : Tone.color("#424c58")
    }
}
