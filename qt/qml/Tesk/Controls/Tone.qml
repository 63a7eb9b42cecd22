pragma Singleton
import QtQuick
import Tesk

// The user's theme and font size for the shared controls. The named colours come from the
// palette table of app/Themes, turned into the current theme; bindings that read them, call
// `color` or read `fontScale` follow theme and font changes. Without an `editor` object the
// base values of `color` hold and the named colours stay unset.
QtObject {
    readonly property bool themed: Program.editor != null && Program.editor !== null
    readonly property real fontScale: themed ? Program.editor.preferences.fontScale : 1
    readonly property var palette: themed ? Program.editor.preferences.palette : ({})

    readonly property color accent: palette.accent
    readonly property color accentText: palette.accentText
    readonly property color accentLine: palette.accentLine
    readonly property color accentMuted: palette.accentMuted
    readonly property color accentShade: palette.accentShade
    readonly property color accentSurface: palette.accentSurface
    readonly property color accentDeep: palette.accentDeep
    readonly property color selection: palette.selection
    readonly property color text: palette.text
    readonly property color textBright: palette.textBright
    readonly property color textSoft: palette.textSoft
    readonly property color textLight: palette.textLight
    readonly property color label: palette.label
    readonly property color labelSoft: palette.labelSoft
    readonly property color textDim: palette.textDim
    readonly property color hint: palette.hint
    readonly property color muted: palette.muted
    readonly property color mutedLight: palette.mutedLight
    readonly property color mutedDark: palette.mutedDark
    readonly property color disabled: palette.disabled
    readonly property color white: palette.white
    readonly property color danger: palette.danger
    readonly property color control: palette.control
    readonly property color controlRaised: palette.controlRaised
    readonly property color controlHover: palette.controlHover
    readonly property color controlActive: palette.controlActive
    readonly property color controlPressed: palette.controlPressed
    readonly property color field: palette.field
    readonly property color fieldHover: palette.fieldHover
    readonly property color line: palette.line
    readonly property color lineSoft: palette.lineSoft
    readonly property color lineHover: palette.lineHover
    readonly property color lineStrong: palette.lineStrong
    readonly property color lineBright: palette.lineBright
    readonly property color lineQuiet: palette.lineQuiet
    readonly property color lineFaint: palette.lineFaint
    readonly property color panelRaised: palette.panelRaised
    readonly property color panel: palette.panel
    readonly property color panelDeep: palette.panelDeep
    readonly property color panelDark: palette.panelDark
    readonly property color base: palette.base
    readonly property color backdrop: palette.backdrop
    readonly property color slate: palette.slate
    readonly property color night: palette.night
    readonly property color nightSoft: palette.nightSoft
    readonly property color card: palette.card
    readonly property color cardHover: palette.cardHover
    readonly property color cardLine: palette.cardLine
    readonly property color emptyNote: palette.emptyNote
    readonly property color modified: palette.modified
    readonly property color accentWash: palette.accentWash
    readonly property color disabledLabel: palette.disabledLabel
    readonly property color switchLabel: palette.switchLabel
    readonly property color switchLabelDisabled: palette.switchLabelDisabled
    readonly property color fieldLine: palette.fieldLine
    readonly property color tabLine: palette.tabLine
    readonly property color positive: palette.positive
    readonly property color audioEdge: palette.audioEdge
    readonly property color placeholder: palette.placeholder
    readonly property color labelDisabled: palette.labelDisabled
    readonly property color popup: palette.popup
    readonly property color popupLine: palette.popupLine
    readonly property color panelHeader: palette.panelHeader
    readonly property color accentInk: palette.accentInk
    readonly property color editArea: palette.editArea
    readonly property color editAreaLine: palette.editAreaLine
    readonly property color editAreaText: palette.editAreaText
    readonly property color switchOn: palette.switchOn
    readonly property color switchOff: palette.switchOff
    readonly property color switchOnLine: palette.switchOnLine
    readonly property color switchOffLine: palette.switchOffLine
    readonly property color switchKnobOn: palette.switchKnobOn
    readonly property color switchKnobOff: palette.switchKnobOff
    readonly property color entryWell: palette.entryWell
    readonly property color controlDisabled: palette.controlDisabled
    readonly property color trackRow: palette.trackRow
    readonly property color gizmoHandle: palette.gizmoHandle
    readonly property color fieldEditing: palette.fieldEditing
    readonly property color dialogButton: palette.dialogButton
    readonly property color dialogButtonDown: palette.dialogButtonDown
    readonly property color divider: palette.divider
    readonly property color rowHover: palette.rowHover
    readonly property color dragGhost: palette.dragGhost
    readonly property color dragGhostLine: palette.dragGhostLine
    readonly property color sidebarLine: palette.sidebarLine
    readonly property color removeButton: palette.removeButton
    readonly property color removeButtonHover: palette.removeButtonHover
    readonly property color progressFill: palette.progressFill
    readonly property color accountNote: palette.accountNote
    readonly property color agentDetail: palette.agentDetail
    readonly property color agentText: palette.agentText
    readonly property color agentField: palette.agentField
    readonly property color menuMark: palette.menuMark
    readonly property color errorSoft: palette.errorSoft
    readonly property color groupLabel: palette.groupLabel
    readonly property color resourceNotice: palette.resourceNotice
    readonly property color settingLabel: palette.settingLabel
    readonly property color toolText: palette.toolText
    readonly property color panelTitle: palette.panelTitle
    readonly property color accountText: palette.accountText

    // A colour outside the named ones (a one-off tint), turned into the current theme.
    function color(base) {
        return themed ? Program.editor.preferences.themedColor(base, Program.editor.preferences.theme) : base
    }

    function px(size) {
        return size * fontScale
    }
}
