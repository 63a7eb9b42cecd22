import QtQuick
import Tesk

// The bubble or word-art page of the text inspector: the catalogue's styles of that kind, the
// one the selected text wears marked, and a click that puts a style on the selection.
ResourceSections {
    id: stylePanel

    objectName: "resourceStylePanel-" + kind
    kind: "bubble"
    selectedResourceId: styleId(kind, Program.editor.textStyle)

    // The catalogue id of the style a text style wears: bubble numbers start at 10 and word-art
    // numbers at 1, both counting the studio's hundred styles; any other number wears none.
    function styleId(kind, style) {
        var values = style || {}
        var n = kind === "bubble" ? Number(values.textBubbleType) - 10 : Number(values.textArtStyle) - 1
        if (!Number.isInteger(n) || n < 0 || n >= 100)
            return ""
        return "studio-" + kind + "-" + String(n).padStart(3, "0")
    }

    onActivated: id => Program.editor.applyResource(id)
}
