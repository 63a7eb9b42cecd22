import QtQuick
import Tesk

// Every colour role of the dark windows, in the user's theme. Their popups, attached tooltips
// and Qt's own file and folder dialogs take their colours from it, so none of them is drawn in
// the light default roles.
Palette {
    window: Tone.color("#171a1f")
    windowText: Tone.textBright
    base: Tone.backdrop
    alternateBase: Tone.panelDeep
    text: Tone.textBright
    placeholderText: Tone.muted
    button: Tone.color("#292e36")
    buttonText: Tone.textBright
    brightText: Tone.white
    highlight: Tone.accent
    highlightedText: Tone.accentInk
    link: Tone.accent
    linkVisited: Tone.color("#6cc9a5")
    light: Tone.color("#22272e")
    midlight: Tone.panelDark
    mid: Tone.color("#3a414b")
    dark: Tone.color("#0c0e11")
    shadow: Tone.color("#000000")
    toolTipBase: Tone.panelDark
    toolTipText: Tone.textBright

    // A disabled control's texts are dimmed, not drawn in the light default.
    disabled.windowText: Tone.disabled
    disabled.text: Tone.disabled
    disabled.buttonText: Tone.disabled
}
