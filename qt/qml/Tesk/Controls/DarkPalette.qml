import QtQuick
import Tesk

// Every colour role of the dark windows, in the user's theme. Their popups, attached tooltips
// and Qt's own file and folder dialogs take their colours from it, so none of them is drawn in
// the light default roles.
Palette {
    window: Tone.color("#171a1f")
    windowText: Tone.color("#e3e7ed")
    base: Tone.color("#101215")
    alternateBase: Tone.color("#191c21")
    text: Tone.color("#e3e7ed")
    placeholderText: Tone.color("#8a95a5")
    button: Tone.color("#292e36")
    buttonText: Tone.color("#e3e7ed")
    brightText: Tone.color("#ffffff")
    highlight: Tone.color("#87edc4")
    highlightedText: Tone.color("#10291f")
    link: Tone.color("#87edc4")
    linkVisited: Tone.color("#6cc9a5")
    light: Tone.color("#22272e")
    midlight: Tone.color("#2d333b")
    mid: Tone.color("#3a414b")
    dark: Tone.color("#0c0e11")
    shadow: Tone.color("#000000")
    toolTipBase: Tone.color("#2d333b")
    toolTipText: Tone.color("#e3e7ed")

    // A disabled control's texts are dimmed, not drawn in the light default.
    disabled.windowText: Tone.color("#626c76")
    disabled.text: Tone.color("#626c76")
    disabled.buttonText: Tone.color("#626c76")
}
