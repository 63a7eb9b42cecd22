import QtQuick
import QtQuick.Layouts
import Tesk

// The page of a selected seam: the transition's name and its duration. The duration is only
// previewed on the timeline while it is dragged and sent once, on release.
ColumnLayout {
    id: page

    required property InspectorHost host
    readonly property var seam: host.seamSelection
    readonly property real maximum: Number(seam.maximum) || 0
    // Open unless the user folded it; kept by the host, as this page is made again for each seam shown.
    readonly property bool expanded: host.sectionStates[parametersGroup] !== false
    readonly property string parametersGroup: "transitionParameters"
    readonly property alias duration: duration

    spacing: 10

    HeaderNavigation {
        objectName: "transitionInspectorTabs"
        Layout.fillWidth: true
        showIcons: false
        labels: [qsTr("转场")]
        currentIndex: 0
    }

    FoldPanel {
        objectName: "transitionParameters"
        Layout.fillWidth: true
        title: qsTr("转场参数")
        expanded: page.expanded
        showSwitch: false
        actionText: "↺"
        onHeaderClicked: page.host.setSectionOpen(page.parametersGroup, !page.expanded)
        onActionClicked: Program.editor.changeTransition(String(page.seam.id), 1000)

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 8

            RowLayout {
                Layout.fillWidth: true
                spacing: 6

                RowLabel {
                    text: qsTr("名称")
                }

                Text {
                    objectName: "transitionName"
                    Layout.fillWidth: true
                    text: page.seam.name !== undefined ? String(page.seam.name) : ""
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: page.host.muted
                    font.pixelSize: Tone.px(11)
                }
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: 6

                RowLabel {
                    text: qsTr("时长")
                }

                NumberControl {
                    id: duration
                    objectName: "transitionDuration"
                    Layout.fillWidth: true
                    unitPlaces: 1
                    commitOnRelease: true
                    from: 1
                    to: Math.max(1, Math.floor(page.maximum / 100))
                    enabled: page.maximum >= 100
                    inputValue: Math.round((page.seam.duration !== undefined ? Number(page.seam.duration) : 1000) / 100)
                    onValueModified: Program.editor.changeTransition(String(page.seam.id), value * 100)
                }

                Text {
                    text: qsTr("秒")
                    color: page.host.muted
                    font.pixelSize: Tone.px(11)
                }
            }
        }
    }

    Item {
        Layout.fillHeight: true
    }
}
