import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tesk
import "FoldLayout.js" as FoldLayout

// A collapsible settings section. It never opens, switches or deletes by itself: the host binds
// the state and acts on the signals.
Rectangle {
    id: panel

    property string title: ""
    property string actionText: ""
    property bool modified: false
    property bool expanded: false
    property bool showSwitch: false
    property bool sectionEnabled: true
    property bool available: true
    property bool showDelete: false
    property string deleteText: qsTr("删除")
    property bool highlighted: false
    property color headerColor: Tone.fieldHover
    default property alias settings: body.data

    signal actionClicked
    signal headerClicked
    signal toggled(bool value)
    signal deleteRequested

    implicitHeight: FoldLayout.panelHeight(expanded, body.implicitHeight)
    Layout.fillWidth: true
    radius: 7
    color: Tone.panelRaised
    border.color: highlighted ? Tone.accent : Tone.controlHover

    onSectionEnabledChanged: sectionSwitch.checked = sectionEnabled

    FoldHeader {
        id: header
        objectName: panel.objectName + "Header"
        width: panel.width
        height: FoldLayout.headerHeight
        expanded: panel.expanded
        color: panel.highlighted ? Tone.color("#3b4b56") : panel.headerColor

        MouseArea {
            anchors.fill: parent
            onClicked: panel.headerClicked()
        }

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 6
            anchors.rightMargin: 6
            spacing: 4

            Switch {
                id: sectionSwitch
                objectName: panel.objectName + "Switch"
                visible: panel.showSwitch
                enabled: panel.available
                checked: panel.sectionEnabled
                padding: 0
                Layout.preferredWidth: 32
                Layout.preferredHeight: 30
                indicator: SwitchTrack {
                    anchors.verticalCenter: parent.verticalCenter
                    on: sectionSwitch.checked
                }
                contentItem: null
                onToggled: panel.toggled(checked)
            }

            Text {
                id: titleText
                text: FoldLayout.arrowTitle(panel.expanded, panel.LayoutMirroring.enabled, panel.title)
                textFormat: Text.PlainText
                color: Tone.textSoft
                elide: Text.ElideRight
                Layout.fillWidth: !panel.modified
                Layout.maximumWidth: FoldLayout.titleMaximumWidth(panel.width)
            }

            Text {
                visible: panel.modified
                text: qsTr("已更改")
                color: Tone.modified
                font.pixelSize: Tone.px(10)
            }

            Item {
                visible: panel.modified
                Layout.fillWidth: true
            }

            Button {
                id: actionButton
                visible: panel.actionText.length > 0
                text: panel.actionText
                contentItem: Text {
                    text: actionButton.text
                    textFormat: Text.PlainText
                    color: Tone.textSoft
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
                background: Rectangle {
                    radius: 5
                    color: Tone.controlActive
                }
                onClicked: panel.actionClicked()
            }

            Button {
                id: deleteButton
                objectName: panel.objectName + "Delete"
                visible: panel.showDelete
                enabled: panel.available
                padding: 0
                hoverEnabled: true
                Layout.preferredWidth: 24
                Layout.preferredHeight: 24
                text: "×"
                font.pixelSize: Tone.px(16)
                ToolTip.visible: hovered
                ToolTip.text: panel.deleteText
                contentItem: Text {
                    text: deleteButton.text
                    font: deleteButton.font
                    color: Tone.textSoft
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
                background: Rectangle {
                    radius: 12
                    color: !deleteButton.enabled ? Tone.controlDisabled
                                                 : deleteButton.hovered ? Tone.lineBright : Tone.controlActive
                }
                onClicked: panel.deleteRequested()
            }
        }
    }

    ColumnLayout {
        id: body
        x: 10
        y: 44
        width: panel.width - 20
        spacing: 8
        visible: panel.expanded
        enabled: panel.available && panel.sectionEnabled
        opacity: enabled ? 1 : 0.25
    }
}
