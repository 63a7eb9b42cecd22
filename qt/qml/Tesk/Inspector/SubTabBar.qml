pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Tesk

// A row of equal tabs under a page's title: one per label, the current one checked; a press
// reports its index and leaves the choice to the page.
Item {
    id: bar

    property var labels: []
    property int currentIndex: 0
    property real textSize: 11
    property real sidePadding: 6

    signal activated(int index)

    Layout.fillWidth: true
    implicitHeight: 28

    Row {
        anchors.fill: parent
        spacing: 0

        Repeater {
            model: bar.labels.length

            delegate: InspectorTabButton {
                required property int index

                objectName: bar.objectName + "-" + index
                width: bar.width / Math.max(1, bar.labels.length)
                // A hidden bar's tabs take their words when it shows, not on every change of language.
                text: bar.visible ? bar.labels[index] : ""
                firstTab: index === 0
                lastTab: index === bar.labels.length - 1
                checked: index === bar.currentIndex
                focusPolicy: Qt.NoFocus
                font.pixelSize: Tone.px(bar.textSize)
                leftPadding: bar.sidePadding
                rightPadding: bar.sidePadding
                onClicked: bar.activated(index)
            }
        }
    }
}
