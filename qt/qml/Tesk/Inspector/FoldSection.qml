import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tesk
import "../Controls/FoldLayout.js" as FoldLayout
import "SectionRoutes.js" as SectionRoutes

// One titled section of an inspector page. Its group decides where its open state is kept (the
// inspector's map, so sections of one group open together), which values mark it modified,
// what its reset and keyframe buttons call and which background job's progress it shows.
Rectangle {
    id: section

    required property InspectorHost host
    property string title: ""
    property string group: ""
    property bool foldable: true
    readonly property bool expanded: foldable && host.sectionStates[host.sectionKey(group)] === true
    property bool showSwitch: true
    property bool showActions: true
    property bool showReset: showActions
    property bool showKeys: showActions
    property bool showInvert: false
    property bool invertEnabled: true
    property bool inverted: false
    property bool sectionEnabled: true
    property bool controlsAvailable: true
    property bool ignoreBusy: false
    property string resetName: group + "SectionReset"
    readonly property bool cancellable: SectionRoutes.cancellable(group)
    readonly property bool modified: Program.editor.preferences.sectionModified(
                                         group, SectionRoutes.values(group, Program.editor, host.soundValues, host.clipValues))
    property string progressText: SectionRoutes.progressText(group, SectionRoutes.inspectedOperation(Program.editor))
    readonly property bool busy: host.operationBusy
    // A running stabilisation, motion blur or smart cut-out can be switched off while it runs.
    readonly property bool switchUsable: !busy || (cancellable && sectionEnabled
                                                   && (group === "portrait"
                                                       || Program.editor.selectionInfo.visualProcessingOnly === true))
    readonly property bool bodyUsable: sectionEnabled && controlsAvailable && (!busy || ignoreBusy)
    default property alias content: body.data
    // A body given as a component is made when the section first shows unfolded and kept from
    // then on: a section never opened holds no rows whose texts a change of language would lay
    // out again, while folding and unfolding again costs no more than showing and hiding (making
    // a body takes several times as long). The rows read the current values when they are made,
    // since every value they show comes from the clip's settings, not from the rows themselves.
    property Component unfoldedBody: null
    // Made here rather than by a Loader: the pages' components are bound to the page that
    // declares them, and a Loader would make them in a context of its own.
    property Item madeBody: null
    readonly property bool bodyWanted: expanded && visible && unfoldedBody !== null

    signal toggled(bool value)
    signal invertRequested
    signal resetRequested

    onBodyWantedChanged: placeBody()
    Component.onCompleted: placeBody()

    function placeBody() {
        if (bodyWanted && madeBody === null) {
            var made = unfoldedBody.createObject(body)
            made.Layout.fillWidth = true
            madeBody = made
        }
    }

    Layout.fillWidth: true
    implicitHeight: 34 + (expanded ? body.implicitHeight + 20 : 0)
    radius: 7
    color: Tone.panelRaised
    border.color: Tone.controlHover

    FoldHeader {
        id: header
        objectName: section.group + "SectionHeader"
        width: section.width
        height: 34
        expanded: section.expanded
        color: Tone.fieldHover

        MouseArea {
            anchors.fill: parent
            enabled: section.foldable
            cursorShape: section.foldable ? Qt.PointingHandCursor : Qt.ArrowCursor
            onClicked: section.host.setSectionOpen(section.group, !section.expanded)
        }

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 6
            anchors.rightMargin: 6
            spacing: 4

            Switch {
                id: enableSwitch
                objectName: section.group + "SectionSwitch"
                visible: section.showSwitch
                enabled: section.switchUsable
                opacity: enabled ? 1 : 0.25
                checked: section.sectionEnabled
                padding: 0
                focusPolicy: Qt.NoFocus
                Layout.preferredWidth: 32
                Layout.minimumWidth: 32
                Layout.preferredHeight: 30
                indicator: SwitchTrack {
                    anchors.verticalCenter: parent.verticalCenter
                    on: enableSwitch.checked
                }
                contentItem: null
                // The owner decides; the switch then shows what it decided.
                onToggled: {
                    section.toggled(checked)
                    checked = Qt.binding(function() { return section.sectionEnabled })
                }
            }

            Text {
                objectName: section.group + "SectionTitle"
                // A hidden section's words wait until it shows, so a change of language leaves it be.
                text: !visible ? "" : section.foldable
                                        ? FoldLayout.arrowTitle(section.expanded, section.LayoutMirroring.enabled, section.title)
                                        : section.title
                textFormat: Text.PlainText
                color: Tone.textSoft
                font.pixelSize: Tone.px(12)
                elide: Text.ElideRight
                // The title takes what the header's switch, marker and buttons leave (they keep
                // their size), so a section without buttons shows a long title whole.
                Layout.fillWidth: !section.modified
            }

            Text {
                objectName: section.group + "Modified"
                visible: section.modified
                text: visible ? qsTr("已更改") : ""
                color: Tone.modified
                font.pixelSize: Tone.px(10)
                Layout.minimumWidth: implicitWidth
            }

            // Takes the width the title and the marker leave, so the header's buttons go to the
            // right edge and the title stays next to the switch, whichever buttons a section has.
            Item {
                Layout.fillWidth: true
            }

            Text {
                objectName: section.group + "SectionProgress"
                visible: section.progressText !== ""
                text: section.progressText
                textFormat: Text.PlainText
                color: Tone.accent
                font.pixelSize: Tone.px(10)
                Layout.minimumWidth: implicitWidth
            }

            HeaderButton {
                objectName: section.group + "SectionInvert"
                visible: section.showInvert
                enabled: section.sectionEnabled && section.invertEnabled && !section.busy
                text: "◐"
                tip: qsTr("反转")
                fill: !enabled ? Tone.controlDisabled : section.inverted ? Tone.color("#557b6a")
                      : hovered ? Tone.lineBright : Tone.controlActive
                onClicked: section.invertRequested()
            }

            HeaderButton {
                objectName: section.resetName
                visible: section.showReset
                enabled: section.sectionEnabled && section.controlsAvailable && !section.busy
                text: "↺"
                tip: qsTr("重置")
                onClicked: {
                    SectionRoutes.reset(section.group, Program.editor)
                    section.resetRequested()
                }
            }

            KeyButton {
                host: section.host
                group: section.group
                visible: section.showKeys
                allowed: section.sectionEnabled
                opacity: enabled ? 1 : 0.25
                Layout.minimumWidth: implicitWidth
            }
        }
    }

    ColumnLayout {
        id: body
        objectName: section.group + "SectionBody"
        x: 10
        y: 44
        width: section.width - 20
        spacing: 8
        visible: section.expanded
        enabled: section.bodyUsable
        opacity: enabled ? 1 : section.controlsAvailable ? 0.42 : 0.25
    }

    // The round 24 px buttons of the header.
    component HeaderButton: ToolButton {
        id: headerButton

        property string tip: ""
        property color fill: !enabled ? Tone.controlDisabled
                                      : hovered ? Tone.lineBright : Tone.controlActive

        implicitWidth: 24
        implicitHeight: 24
        Layout.minimumWidth: 24
        padding: 0
        focusPolicy: Qt.NoFocus
        hoverEnabled: true
        opacity: enabled ? 1 : 0.25
        font.pixelSize: Tone.px(13)
        ToolTip.visible: hovered
        ToolTip.delay: 500
        ToolTip.text: tip

        contentItem: Text {
            text: headerButton.text
            font: headerButton.font
            color: Tone.textSoft
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }

        background: Rectangle {
            radius: 12
            color: headerButton.fill
        }
    }
}
