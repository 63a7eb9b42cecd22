import QtQuick
import QtQuick.Layouts
import Tesk
import "HintScan.js" as HintScan

// Walks a page after its content changes and gives every labelled control that lacks one a
// help hint: a row gets a hint at its end, a switch or a labelled field in a column one at its
// right edge. An item is decorated once; the global settings page carries its own hints. The
// items decorated are known until they go: a hint lives as long as the item it sits in, and a
// section made again or a page let go takes its rows and their hints with it.
Item {
    id: hints

    property Item targetItem: null
    property string trigger: ""
    property var decorated: []
    property bool scanning: false

    visible: false

    function schedule() {
        if (!scanning)
            passTimer.restart()
    }

    function isDecorated(item) {
        return decorated.indexOf(item) >= 0
    }

    function markDecorated(items) {
        decorated = decorated.concat(items)
    }

    function forget(items) {
        var kept = decorated.filter(function(item) { return items.indexOf(item) < 0 })
        if (kept.length !== decorated.length)
            decorated = kept
    }

    function decorateRow(row) {
        var children = row.children
        var label = null
        var control = null
        for (var i = 0; i < children.length; ++i) {
            var child = children[i]
            if (HintScan.typeContains(child, ["HelpHint"]))
                return
            if (!label && HintScan.usableLabel(child))
                label = child
            if (!control && HintScan.typeContains(child, HintScan.rowControls))
                control = child
        }
        if (!label || !control)
            return
        rowHint.createObject(row, { label: label.text, helpKey: HintScan.keyFor(row, HintScan.keyFor(control, label.text)),
                                    decorates: [row], walker: hints })
        markDecorated([row])
    }

    function decorateColumnChild(child, previous) {
        if (HintScan.typeContains(child, ["Switch"])) {
            child.Layout.fillWidth = true
            child.rightPadding = 24
            edgeHint.createObject(child, { label: child.text, helpKey: HintScan.keyFor(child, child.text),
                                           decorates: [child], walker: hints })
            markDecorated([child])
            return
        }
        if (!previous || !HintScan.isLabel(previous) || isDecorated(previous))
            return
        previous.Layout.fillWidth = true
        previous.rightPadding = 22
        edgeHint.createObject(previous, { label: previous.text, helpKey: HintScan.keyFor(child, previous.text),
                                          decorates: [child, previous], walker: hints })
        markDecorated([child, previous])
    }

    function scan(item) {
        if (!item || !item.visible || HintScan.typeContains(item, ["HelpHint", "GlobalSettingsPanel"]))
            return
        if (HintScan.typeContains(item, ["RowLayout"]) && !isDecorated(item))
            decorateRow(item)
        var column = HintScan.typeContains(item, ["ColumnLayout"])
        var children = item.children
        for (var i = 0; i < children.length; ++i) {
            var child = children[i]
            if (column && HintScan.typeContains(child, HintScan.columnControls) && !isDecorated(child))
                decorateColumnChild(child, i > 0 ? children[i - 1] : null)
            scan(child)
        }
    }

    onTriggerChanged: schedule()
    onTargetItemChanged: schedule()
    Component.onCompleted: schedule()

    // A section that unfolds makes its rows deep inside the page: the page's children keep their
    // place, so its children's rectangle, worked out only when read, may not report them; its
    // implicit height grows with them. One pass follows a burst of changes.
    Connections {
        target: hints.targetItem
        function onChildrenRectChanged() { hints.schedule() }
        function onImplicitHeightChanged() { hints.schedule() }
    }

    Timer {
        id: passTimer
        interval: 100
        onTriggered: {
            hints.scanning = true
            hints.scan(hints.targetItem)
            hints.scanning = false
        }
    }

    // A hint goes with the item it sits in; the items it stood for go from the list with it.
    component WalkedHelpHint: HelpHint {
        id: walkedHint

        property Item walker: null
        property var decorates: []

        Component.onDestruction: {
            if (walkedHint.walker)
                walkedHint.walker.forget(walkedHint.decorates)
        }
    }

    Component {
        id: rowHint

        WalkedHelpHint {
            Layout.preferredWidth: 16
            Layout.preferredHeight: 16
            Layout.alignment: Qt.AlignVCenter
        }
    }

    Component {
        id: edgeHint

        WalkedHelpHint {
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
        }
    }
}
