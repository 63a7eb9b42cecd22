import QtQuick
import QtQuick.Controls
import Tesk

// A tab of a segmented tab bar: only the outer ends of the bar are rounded.
TabButton {
    id: tab

    property bool firstTab: false
    property bool lastTab: false

    implicitHeight: 28
    topPadding: 3
    bottomPadding: 3
    font.pixelSize: Tone.px(11)

    contentItem: Text {
        text: tab.text
        font: tab.font
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        color: tab.checked ? Tone.color("#b4f2d9") : Tone.color("#c2cbd7")
    }

    background: SideRoundedRectangle {
        roundLeft: tab.firstTab
        roundRight: tab.lastTab
        radius: 6
        fillColor: tab.checked ? Tone.accentSurface : tab.hovered ? Tone.controlHover : Tone.control
        borderColor: tab.checked ? Tone.accentLine : Tone.lineQuiet
    }
}
