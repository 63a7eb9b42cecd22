pragma Singleton
import QtQuick

// The user's theme and font size for the shared controls. Bindings that call `color` or read
// `fontScale` follow theme and font changes; without an `editor` object the base values hold.
QtObject {
    readonly property bool themed: typeof editor !== "undefined" && editor !== null
    readonly property real fontScale: themed ? editor.preferences.fontScale : 1

    function color(base) {
        return themed ? editor.preferences.themedColor(base, editor.preferences.theme) : base
    }

    function px(size) {
        return size * fontScale
    }
}
