import QtQuick
import QtQuick.Controls
import Tesk

// The timeline panel: the strip of timeline tabs, the header with the tool row, the fit and
// the display settings buttons, and the canvas with rows and clips.
Item {
    id: panel

    required property TimelineView timelineView
    readonly property alias canvas: canvas
    readonly property alias trackOptions: trackOptions
    readonly property alias tabRow: tabRow
    readonly property alias toolbarSlot: toolbarSlot

    Column {
        width: Math.floor(panel.width)
        height: Math.floor(panel.height)
        spacing: 0

        Flickable {
            objectName: "timelineTabs"
            width: parent.width
            height: 28
            clip: true
            contentWidth: tabRow.width
            contentHeight: height
            flickableDirection: Flickable.HorizontalFlick
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {
                policy: ScrollBar.AlwaysOff
            }

            Row {
                id: tabRow
                height: parent.height
                spacing: 4

                // By index, so a rename or a change of language rewrites the tabs' titles
                // instead of making every tab anew.
                Repeater {
                    model: Program.editor.timelines.length

                    TimelineTab {
                        required property int index
                        modelData: Program.editor.timelines[index] || ({})
                    }
                }
            }
        }

        PanelHeader {
            id: header
            objectName: "timelineHeader"
            width: parent.width
            height: 40
            radius: 0
            color: Tone.panelHeader

            // The tool row's place, from the left edge to the fit button.
            Item {
                id: toolbarSlot
                x: 10
                width: Math.max(0, fitButton.x - 8 - x)
                height: header.height

                TimelineToolbar {
                    anchors.fill: parent
                }
            }

            Button {
                id: fitButton
                objectName: "globalTimelineFit"
                focusPolicy: Qt.NoFocus
                anchors.right: optionsButton.left
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                // As wide as its label needs (longer in some languages), never narrower than
                // the Chinese one; the tool row to its left gives way.
                width: Math.max(108, implicitContentWidth + leftPadding + rightPadding)
                height: 28
                padding: 4
                text: qsTr("全局缩放预览")
                font.pixelSize: Tone.px(11)
                background: Rectangle {
                    radius: 6
                    color: fitButton.down ? Tone.lineFaint : Tone.control
                    border.color: Tone.tabLine
                }
                onClicked: canvas.fitAll()
            }

            Button {
                id: optionsButton
                objectName: "trackOptionsButton"
                focusPolicy: Qt.NoFocus
                anchors.right: parent.right
                anchors.rightMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                width: 34
                height: 28
                padding: 0
                text: "•••"
                font.pixelSize: Tone.px(15)
                Accessible.name: qsTr("轨道显示设置")
                background: Rectangle {
                    radius: 6
                    color: optionsButton.down ? Tone.lineFaint
                                              : optionsButton.hovered ? Tone.color("#303841") : Tone.trackRow
                    border.color: Tone.tabLine
                }
                onClicked: trackOptions.toggleAt(optionsButton)
            }
        }

        TimelineCanvas {
            id: canvas
            timelineView: panel.timelineView
            width: parent.width
            height: Math.max(0, parent.height - 28 - 40)
        }
    }

    TrackOptionsPopup {
        id: trackOptions
        timelineView: panel.timelineView
        canvas: canvas
    }
}
