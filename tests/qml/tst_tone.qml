import QtQuick
import QtTest
import Tesk

// Tone's named colours are the palette table of the preferences, turned with the theme: every
// name of the table is a colour property of Tone holding the same value, and a theme change
// reaches the bindings that read them.
TestCase {
    name: "Tone"

    Rectangle {
        id: swatch
        color: Tone.accent
    }

    function cleanup() {
        editor.preferences.setValue("theme", "tesk")
    }

    function test_everyNamedColourOfTheTableIsOnTone() {
        var palette = editor.preferences.palette
        var names = Object.keys(palette)
        verify(names.length >= 6)
        for (var i = 0; i < names.length; ++i) {
            verify(Tone[names[i]] !== undefined, names[i] + " is a property of Tone")
            verify(Qt.colorEqual(Tone[names[i]], palette[names[i]]), names[i])
        }
        verify(Qt.colorEqual(Tone.accent, "#87edc4"), "the classic theme shows the table's accent")
    }

    function test_aThemeChangeReachesTheBindings() {
        verify(Qt.colorEqual(swatch.color, "#87edc4"))
        verify(editor.preferences.setValue("theme", "midnight"))
        verify(!Qt.colorEqual(swatch.color, "#87edc4"), "the accent turns with the theme")
        verify(Qt.colorEqual(swatch.color, editor.preferences.themedColor("#87edc4", "midnight")))
        verify(Qt.colorEqual(Tone.text, editor.preferences.themedColor("#dce4ed", "midnight")))
    }
}
