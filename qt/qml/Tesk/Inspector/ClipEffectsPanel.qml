pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tesk

// The effects or animations on the selected clip: one card per applied entry, each switched on
// or off, trimmed to a range inside the clip or deleted, then the catalogue of the kind as fold
// galleries from which a click applies one. Cards are kept and updated in place, so the range
// handle being dragged survives the change its own drag causes.
ColumnLayout {
    id: page

    required property InspectorHost host
    property bool pageReady: false
    property string kind: "animation"
    property bool textMode: false
    property var categories: []
    property bool categoriesDirty: true
    // The categories that hold an entry matching the search text, by id.
    property var matchingCategories: ({})
    readonly property bool animationKind: kind !== "effect"
    readonly property string searchText: search.text
    readonly property bool available: !Program.editor.busy && Program.editor.selectionInfo.locked !== true && !host.operationBusy
    readonly property var phaseNames: ({ "in": qsTr("入场"), "out": qsTr("出场"), "loop": qsTr("循环") })
    readonly property var legacyPhases: {
        if (!textMode)
            return []
        var animations = Program.editor.textAnimations || {}
        return ["in", "out", "loop"].filter(function(phase) {
            var entry = animations[phase]
            return entry !== undefined && entry !== null && Number(entry.type) > 0
        })
    }
    readonly property alias effectCards: cards
    // The cards of the page's kind: the others stay in the model but hide.
    readonly property int listedCount: {
        var listed = 0
        for (var i = 0; i < cards.count; ++i) {
            var card = cards.itemAt(i)
            if (card && card.listed)
                ++listed
        }
        return listed
    }

    objectName: "clipEffectsInspector"
    spacing: 8

    function refreshCategories() {
        if (!visible || !pageReady || !categoriesDirty)
            return
        categoriesDirty = false
        var list = Program.editor.resources.categories(kind, "") || []
        if (JSON.stringify(list) !== JSON.stringify(categories))
            categories = list
    }

    function ensurePage() {
        if (!pageReady || !visible)
            return
        refreshCategories()
        Program.editor.resources.ensurePageSynced(kind)
    }

    // Read again when the search, the categories or the catalogue change, and when the page shows.
    function refreshMatches() {
        var matches = {}
        if (visible && searchText !== "") {
            for (var i = 0; i < categories.length; ++i) {
                var id = String(categories[i].id)
                matches[id] = (Program.editor.resources.entries(kind, "", id, searchText, false) || []).length > 0
            }
        }
        if (JSON.stringify(matches) !== JSON.stringify(matchingCategories))
            matchingCategories = matches
    }

    function categoryKey(id) {
        return "resource-" + kind + "-" + id
    }

    function setAllSections(value) {
        host.setSectionOpen("resourceFavorites", value)
        for (var i = 0; i < categories.length; ++i)
            host.setSectionOpen(categoryKey(categories[i].id), value)
    }

    // The shortest range an effect may keep: one frame, in whole milliseconds.
    function frameMs() {
        var rate = Number(Program.editor.frameRate)
        return Math.max(1, rate > 0 ? Math.ceil(1000 / rate) : 1)
    }

    // Asks for the range with `card`'s start moved to `value`; returns the start asked for.
    function moveStart(card, value) {
        var start = Math.max(0, Math.min(card.end - frameMs(), Math.round(value)))
        if (Program.editor.selectedEffect !== card.effectId)
            Program.editor.selectedEffect = card.effectId
        Program.editor.editClipEffect(card.clipId, card.effectId, start, card.end)
        return start
    }

    // Asks for the range with `card`'s end moved to `value`; returns the end asked for.
    function moveEnd(card, value) {
        var end = Math.min(card.length, Math.max(card.start + frameMs(), Math.round(value)))
        if (Program.editor.selectedEffect !== card.effectId)
            Program.editor.selectedEffect = card.effectId
        Program.editor.editClipEffect(card.clipId, card.effectId, card.start, end)
        return end
    }

    // Whether (x, y) of `item` lies on the highlighted card and inside every clipping ancestor of it.
    function containsSelectionAt(item, x, y) {
        var selected = String(Program.editor.selectedEffect || "")
        if (selected === "" || !item)
            return false
        var card = null
        for (var i = 0; i < cards.count; ++i) {
            var candidate = cards.itemAt(i)
            if (candidate && candidate.effectId === selected) {
                card = candidate
                break
            }
        }
        if (!card || !card.visible)
            return false
        for (var area = card; area; area = area.parent) {
            if (area !== card && !area.clip)
                continue
            var point = item.mapToItem(area, x, y)
            if (point.x < 0 || point.y < 0 || point.x >= area.width || point.y >= area.height)
                return false
        }
        return true
    }

    onKindChanged: {
        if (!pageReady)
            return
        categoriesDirty = true
        ensurePage()
    }
    onVisibleChanged: {
        if (visible)
            ensurePage()
        refreshMatches()
    }
    onSearchTextChanged: refreshMatches()
    onCategoriesChanged: refreshMatches()
    Component.onCompleted: {
        pageReady = true
        categoriesDirty = true
        ensurePage()
    }
    Component.onDestruction: Program.editor.selectedEffect = ""

    Connections {
        target: Program.editor.resources

        function onCatalogChanged() {
            page.categoriesDirty = true
            page.refreshCategories()
            page.refreshMatches()
        }
    }

    Text {
        objectName: "appliedEffectsHeading"
        text: page.animationKind ? qsTr("已添加动画") : qsTr("已添加特效")
        textFormat: Text.PlainText
        color: Tone.textSoft
        font.pixelSize: Tone.px(12)
    }

    Repeater {
        id: cards
        // Rows are moved, inserted and removed by effect id and a changed value reaches only its
        // own role, so a card (and the handle being dragged on it) lives as long as its effect.
        model: Program.editor.clipEffectRows

        delegate: FoldPanel {
            id: card

            required property int index
            required property string effectId
            required property string clipId
            required property string effectName
            required property int start
            required property int end
            required property int length
            required property bool effectEnabled
            required property bool rangeModified
            required property string resourceKind
            readonly property bool listed: resourceKind === page.kind
            // Either handle is held: the whole drag is one editor gesture.
            property bool dragging: false
            readonly property string sectionKey: "clipEffect:" + effectId

            objectName: "addedEffect-" + effectId
            visible: listed
            title: effectName
            headerColor: Tone.color("#383747")
            showSwitch: true
            sectionEnabled: effectEnabled
            modified: rangeModified
            showDelete: true
            deleteText: page.animationKind ? qsTr("删除动画") : qsTr("删除特效")
            available: page.available
            highlighted: Program.editor.selectedEffect === effectId
            expanded: page.host.sectionStates[sectionKey] === true

            function pressedChanged() {
                var now = range.first.pressed || range.second.pressed
                if (now === dragging)
                    return
                dragging = now
                if (now) {
                    Program.editor.selectedEffect = effectId
                    Program.editor.beginClipTransform()
                } else {
                    Program.editor.endClipTransform()
                }
            }

            onHeaderClicked: {
                page.host.setSectionOpen(sectionKey, !expanded)
                Program.editor.selectedEffect = effectEnabled ? effectId : ""
            }
            onToggled: value => {
                if (Program.editor.setClipEffectEnabled(clipId, effectId, value)) {
                    Program.editor.selectedEffect = value ? effectId : ""
                    return
                }
                // Refused: the switch shows the stored state again.
                sectionEnabled = value
                sectionEnabled = Qt.binding(function() { return card.effectEnabled })
            }
            onDeleteRequested: Program.editor.editClipEffect(clipId, effectId, 0, 1, true)
            Component.onDestruction: {
                if (dragging)
                    Program.editor.endClipTransform()
            }

            // Anchored rather than laid out, so a moving end only redraws its own text.
            Item {
                Layout.fillWidth: true
                implicitHeight: startText.implicitHeight

                Text {
                    id: startText
                    objectName: "effectStart-" + card.effectId
                    text: qsTr("开始 %1s").arg((card.start / 1000).toFixed(2))
                    textFormat: Text.PlainText
                    color: Tone.color("#a9b5c6")
                    font.pixelSize: Tone.px(11)
                }

                Text {
                    objectName: "effectEnd-" + card.effectId
                    anchors.right: parent.right
                    text: qsTr("结束 %1s").arg((card.end / 1000).toFixed(2))
                    textFormat: Text.PlainText
                    color: Tone.color("#a9b5c6")
                    font.pixelSize: Tone.px(11)
                }
            }

            RangeSlider {
                id: range
                objectName: "effectRange-" + card.effectId
                Layout.fillWidth: true
                implicitHeight: 30
                from: 0
                to: Math.max(1, card.length)
                stepSize: 1
                snapMode: RangeSlider.SnapAlways
                live: true
                focusPolicy: Qt.NoFocus
                first.value: card.start
                second.value: card.end
                // Each move asks for the range. A handle standing where it asked stays under the
                // pointer and takes the editor's answer through its binding; one that asked for
                // less (the one-frame minimum, the clip's end) shows the stored range again at
                // once, and on release every handle shows what the editor kept. Binding again on
                // every move would pull the handle back before each answer: two layouts a move.
                first.onMoved: {
                    if (page.moveStart(card, first.value) !== first.value)
                        first.value = Qt.binding(function() { return card.start })
                }
                second.onMoved: {
                    if (page.moveEnd(card, second.value) !== second.value)
                        second.value = Qt.binding(function() { return card.end })
                }
                first.onPressedChanged: {
                    if (!first.pressed && first.value !== card.start)
                        first.value = Qt.binding(function() { return card.start })
                    card.pressedChanged()
                }
                second.onPressedChanged: {
                    if (!second.pressed && second.value !== card.end)
                        second.value = Qt.binding(function() { return card.end })
                    card.pressedChanged()
                }

                background: Rectangle {
                    x: range.leftPadding
                    y: range.topPadding + (range.availableHeight - height) / 2
                    width: range.availableWidth
                    height: 4
                    radius: 2
                    color: Tone.color("#111820")

                    Rectangle {
                        // Between the two handles, whichever side each lies under a mirrored layout.
                        x: Math.min(range.first.visualPosition, range.second.visualPosition) * parent.width
                        width: Math.abs(range.second.visualPosition - range.first.visualPosition) * parent.width
                        height: parent.height
                        radius: 2
                        color: Tone.color("#9290cf")
                    }
                }

                first.handle: Rectangle {
                    objectName: "effectRangeStart-" + card.effectId
                    x: range.leftPadding + range.first.visualPosition * (range.availableWidth - width)
                    y: range.topPadding + (range.availableHeight - height) / 2
                    width: 12
                    height: 12
                    radius: 6
                    color: range.first.pressed ? Tone.color("#e5dfff") : Tone.color("#b5aedf")
                    border.color: Tone.color("#5f587d")
                }

                second.handle: Rectangle {
                    objectName: "effectRangeEnd-" + card.effectId
                    x: range.leftPadding + range.second.visualPosition * (range.availableWidth - width)
                    y: range.topPadding + (range.availableHeight - height) / 2
                    width: 12
                    height: 12
                    radius: 6
                    color: range.second.pressed ? Tone.color("#e5dfff") : Tone.color("#b5aedf")
                    border.color: Tone.color("#5f587d")
                }
            }

            Text {
                objectName: "effectLength-" + card.effectId
                text: qsTr("素材时长 %1s").arg((card.length / 1000).toFixed(2))
                textFormat: Text.PlainText
                color: Tone.color("#7e8d9f")
                font.pixelSize: Tone.px(10)
            }
        }
    }

    Text {
        objectName: "noAppliedEffects"
        visible: page.listedCount === 0
        Layout.fillWidth: true
        text: page.animationKind ? qsTr("点击加号或拖动动画到片段") : qsTr("点击加号或拖动特效到片段")
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: Tone.muted
        font.pixelSize: Tone.px(11)
    }

    Repeater {
        model: page.legacyPhases

        delegate: FoldPanel {
            required property string modelData
            readonly property string sectionKey: "legacyAnimation-" + modelData

            objectName: "legacyTextAnimation-" + modelData
            title: qsTr("旧版动画") + " · " + page.phaseNames[modelData]
            headerColor: Tone.color("#383747")
            showDelete: true
            deleteText: qsTr("删除动画")
            available: !Program.editor.busy && !page.host.operationBusy
            expanded: page.host.sectionStates[sectionKey] === true
            onHeaderClicked: page.host.setSectionOpen(sectionKey, !expanded)
            onDeleteRequested: Program.editor.setTextAnimation(modelData, 0, 500)

            Text {
                Layout.fillWidth: true
                text: qsTr("保留原工程的动画效果；可删除后从资源库重新添加。")
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Tone.color("#a9b5c6")
                font.pixelSize: Tone.px(11)
            }
        }
    }

    Item {
        Layout.fillWidth: true
        implicitHeight: 11

        Rectangle {
            y: 5
            width: parent.width
            height: 1
            color: Tone.color("#46515e")
        }
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 4

        InspectorActionButton {
            objectName: "collapseEffectSections"
            Layout.preferredWidth: 26
            text: "▴"
            ToolTip.visible: hovered
            ToolTip.text: qsTr("收起所有栏目")
            onClicked: page.setAllSections(false)
        }

        InspectorActionButton {
            objectName: "expandEffectSections"
            Layout.preferredWidth: 26
            text: "▾"
            ToolTip.visible: hovered
            ToolTip.text: qsTr("展开所有栏目")
            onClicked: page.setAllSections(true)
        }

        TextField {
            id: search
            objectName: "effectSearch"
            Layout.fillWidth: true
            Layout.minimumWidth: 0
            implicitHeight: 28
            placeholderText: page.animationKind ? qsTr("搜索动画") : qsTr("搜索特效")
            selectByMouse: true
            color: Tone.label
            placeholderTextColor: Tone.mutedDark
            font.pixelSize: Tone.px(11)
            background: Rectangle {
                radius: 6
                color: Tone.night
                border.color: Tone.slate
            }
        }
    }

    FoldPanel {
        id: favourites
        objectName: "resourceFavorites"
        title: qsTr("我的收藏")
        expanded: page.searchText !== "" || page.host.sectionStates["resourceFavorites"] === true
        onHeaderClicked: page.host.setSectionOpen("resourceFavorites", !(page.host.sectionStates["resourceFavorites"] === true))

        EffectGalleryLoader {
            host: page.host
            kind: page.kind
            query: page.searchText
            favorites: true
        }
    }

    Repeater {
        model: page.categories

        delegate: FoldPanel {
            id: categoryPanel

            required property var modelData
            readonly property string categoryId: String(modelData.id)
            readonly property string sectionKey: page.categoryKey(categoryId)

            objectName: "resourceCategory-" + categoryId
            title: String(modelData.name === undefined || modelData.name === null ? "" : modelData.name)
            visible: page.searchText === "" || page.matchingCategories[categoryId] === true
            expanded: page.searchText !== "" || page.host.sectionStates[sectionKey] === true
            onHeaderClicked: page.host.setSectionOpen(sectionKey, !(page.host.sectionStates[sectionKey] === true))

            EffectGalleryLoader {
                host: page.host
                kind: page.kind
                query: page.searchText
                category: categoryPanel.categoryId
            }
        }
    }

    // Why the catalogue shows less than it should (a fetch that failed keeps what was stored).
    Text {
        objectName: "resourceNotice"
        visible: Program.editor.resources.notice !== ""
        Layout.fillWidth: true
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
        text: Program.editor.resources.notice
        color: Tone.resourceNotice
        font.pixelSize: Tone.px(10)
    }
}
