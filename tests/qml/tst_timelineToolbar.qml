import QtQuick
import QtQuick.Controls
import QtTest
import Tesk
import "Find.js" as Find
import "qrc:/qt/qml/Tesk/Timeline/TimelineToolbarLook.js" as Look
import "qrc:/qt/qml/Tesk/Timeline/TimelineColors.js" as Colors

// The timeline's tool row, its tabs and the default clip colours menu, against the fake editor;
// and where the editor window puts them with the track headers.
Item {
    id: root
    width: 1200
    height: 400

    Component {
        id: toolbarComponent
        TimelineToolbar {
            width: 900
            height: 40
        }
    }

    Component {
        id: tabComponent
        TimelineTab {}
    }

    Component {
        id: buttonComponent
        TimelineToolButton {}
    }

    Component {
        id: colorsComponent
        TimelineColorsMenu {}
    }

    Component {
        id: editorWindowComponent
        EditorWindow {}
    }

    TestCase {
        name: "TimelineToolbar"
        when: windowShown

        property var made: null

        readonly property var allCaps: ({ selected: true, editable: true, video: true, singleMotion: true, freeze: true })
        readonly property var leftNames: [
            "addTimelineButton", "timelineToolSelector", "timelineUndo", "timelineRedo", "timelineAction-split",
            "timelineAction-trimLeft", "timelineAction-trimRight", "timelineAction-delete", "timelineAction-marker",
            "timelineAction-freeze", "timelineAction-reverse", "timelineAction-mirror", "timelineAction-rotate"
        ]
        readonly property var rightNames: [
            "timelineRecord", "timelineToggle-mainMagnet", "timelineToggle-autoSnap", "timelineToggle-linkage",
            "timelineToggle-previewAxis", "previewAxisOptions"
        ]

        function init() {
            editor.reset()
            editor.preferences.setTimelineColor("video", "")
            editor.preferences.setTimelineColor("audio", "")
        }

        function cleanup() {
            if (made) {
                if (made.editorWindow) {
                    editor.editing = false
                    made.editorWindow.destroy()
                } else {
                    made.destroy()
                }
                made = null
                wait(0)
            }
        }

        function makeToolbar(width) {
            made = toolbarComponent.createObject(root, { width: width || 900 })
            mouseMove(root, root.width - 1, root.height - 1)
            waitForRendering(made)
            return made
        }

        function named(name) {
            return Find.child(made, name)
        }

        function makeTimelines(count) {
            var list = []
            for (var i = 0; i < count; ++i)
                list.push({ id: "t" + i, displayName: "时间线 " + (i + 1), pinned: false })
            return list
        }

        function test_toolButtonTints_data() {
            return [
                { tag: "plain", enabled: true, checkable: false, engaged: false, danger: false, tint: "#c4d0dc" },
                { tag: "toggled on", enabled: true, checkable: true, engaged: true, danger: false, tint: "#87edc4" },
                { tag: "toggled on, danger", enabled: true, checkable: true, engaged: true, danger: true, tint: "#ff7777" },
                { tag: "danger, off", enabled: true, checkable: true, engaged: false, danger: true, tint: "#c4d0dc" },
                { tag: "disabled wins", enabled: false, checkable: true, engaged: true, danger: true, tint: "#626c76" },
                { tag: "not checkable shows no toggle", enabled: true, checkable: false, engaged: true, danger: false,
                  tint: "#c4d0dc" }
            ]
        }

        function test_toolButtonTints(data) {
            made = buttonComponent.createObject(root, { enabled: data.enabled, checkable: data.checkable,
                                                        engaged: data.engaged, danger: data.danger, hint: "提示" })
            compare(String(made.contentItem.children[0].tint), String(Tone.color(data.tint)))
            compare(Look.iconTint(data.enabled, data.checkable && data.engaged, data.danger), data.tint)
            compare(made.width, 28)
            compare(made.Accessible.name, "提示")
            compare(made.ToolTip.delay, 400)
        }

        function test_aToggleKeepsTheControllersState() {
            made = buttonComponent.createObject(root, { checkable: true, engaged: false })
            mouseClick(made)
            compare(made.checked, false)
            made.engaged = true
            compare(made.checked, true)
            mouseClick(made)
            compare(made.checked, true)
        }

        function test_rowsInOrder() {
            makeToolbar()
            var previous = -1
            for (var i = 0; i < leftNames.length; ++i) {
                var item = named(leftNames[i])
                verify(item !== null, leftNames[i])
                var x = item.mapToItem(made, 0, 0).x
                verify(x > previous, leftNames[i])
                previous = x
            }
            for (var j = 0; j < rightNames.length; ++j)
                verify(named(rightNames[j]) !== null, rightNames[j])
            compare(named("timelineAction-split").hint, "分割 · Ctrl+B")
            compare(named("timelineAction-rotate").hint, "旋转 90°")
        }

        // Enabled states by the controller's state: the names that are enabled, in row order.
        function test_enabledStates_data() {
            return [
                { tag: "nothing selected", caps: {}, undo: false, redo: false, recording: false,
                  enabled: ["addTimelineButton", "timelineToolSelector", "timelineAction-marker", "timelineRecord",
                            "timelineToggle-mainMagnet", "timelineToggle-autoSnap", "timelineToggle-linkage",
                            "timelineToggle-previewAxis", "previewAxisOptions"] },
                { tag: "locked selection", caps: { selected: true, editable: false, video: false }, undo: true, redo: false,
                  recording: false,
                  enabled: ["addTimelineButton", "timelineToolSelector", "timelineUndo", "timelineAction-marker",
                            "timelineRecord", "timelineToggle-mainMagnet", "timelineToggle-autoSnap",
                            "timelineToggle-linkage", "timelineToggle-previewAxis", "previewAxisOptions"] },
                { tag: "everything possible", caps: allCaps, undo: true, redo: true, recording: false,
                  enabled: leftNames.concat(rightNames) },
                { tag: "recording", caps: allCaps, undo: true, redo: true, recording: true, enabled: ["timelineRecord"] }
            ]
        }

        function test_enabledStates(data) {
            editor.toolCapabilities = data.caps
            editor.canUndo = data.undo
            editor.canRedo = data.redo
            editor.recording = data.recording
            makeToolbar()
            var names = leftNames.concat(rightNames)
            var enabled = names.filter(function(name) { return named(name).enabled })
            compare(enabled, data.enabled)
        }

        function test_busyDisablesTheRow() {
            editor.toolCapabilities = allCaps
            editor.busy = true
            makeToolbar()
            var names = leftNames.concat(rightNames)
            compare(names.filter(function(name) { return named(name).enabled }), [])
        }

        function test_recordButtonWhileRecording() {
            makeToolbar()
            var record = named("timelineRecord")
            compare(record.hint, "录音")
            verify(!record.checked)
            editor.recording = true
            compare(record.hint, "结束录音")
            verify(record.checked)
            compare(String(record.contentItem.children[0].tint), String(Tone.color("#ff7777")))
            mouseClick(record)
            compare(editor.callsOf("timelineAction")[0].args, ["record"])
            verify(record.checked)
        }

        function test_clicksSendTheirVerbs_data() {
            return [
                { tag: "undo", name: "timelineUndo", call: "timelineAction", args: ["undo"] },
                { tag: "redo", name: "timelineRedo", call: "timelineAction", args: ["redo"] },
                { tag: "split", name: "timelineAction-split", call: "timelineAction", args: ["split"] },
                { tag: "trim left", name: "timelineAction-trimLeft", call: "timelineAction", args: ["trimLeft"] },
                { tag: "delete", name: "timelineAction-delete", call: "timelineAction", args: ["delete"] },
                { tag: "marker", name: "timelineAction-marker", call: "timelineAction", args: ["marker"] },
                { tag: "freeze", name: "timelineAction-freeze", call: "timelineAction", args: ["freeze"] },
                { tag: "mirror", name: "timelineAction-mirror", call: "timelineAction", args: ["mirror"] },
                { tag: "magnet", name: "timelineToggle-mainMagnet", call: "timelineAction", args: ["mainMagnet"] },
                { tag: "linkage", name: "timelineToggle-linkage", call: "timelineAction", args: ["linkage"] },
                { tag: "preview axis", name: "timelineToggle-previewAxis", call: "timelineAction", args: ["previewAxis"] },
                { tag: "add timeline", name: "addTimelineButton", call: "addTimeline", args: [] }
            ]
        }

        function test_clicksSendTheirVerbs(data) {
            editor.toolCapabilities = allCaps
            editor.canUndo = true
            editor.canRedo = true
            makeToolbar()
            mouseClick(named(data.name))
            compare(editor.calls.length, 1)
            compare(editor.calls[0].name, data.call)
            compare(editor.calls[0].args, data.args)
        }

        function test_togglesFollowTheSettings() {
            editor.timelineSettings = { mainMagnet: true, autoSnap: false, linkage: true, previewAxis: false }
            makeToolbar()
            verify(named("timelineToggle-mainMagnet").checked)
            verify(!named("timelineToggle-autoSnap").checked)
            verify(named("timelineToggle-linkage").checked)
            verify(!named("timelineToggle-previewAxis").checked)
            // A refused toggle keeps showing the stored setting.
            mouseClick(named("timelineToggle-autoSnap"))
            verify(!named("timelineToggle-autoSnap").checked)
            editor.timelineSettings = { mainMagnet: true, autoSnap: true, linkage: true, previewAxis: false }
            verify(named("timelineToggle-autoSnap").checked)
        }

        function test_toolMenuChoosesTheTool() {
            makeToolbar()
            var selector = named("timelineToolSelector")
            compare(selector.iconName, "select")
            mouseClick(selector)
            var menu = made.toolMenu
            tryVerify(function() { return menu.opened })
            compare(menu.count, 4)
            compare(menu.itemAt(0).objectName, "selectToolMenu")
            compare(menu.itemAt(1).objectName, "splitToolMenu")
            verify(menu.itemAt(0).checked)
            verify(!menu.itemAt(1).checked)
            mouseClick(menu.itemAt(3))
            compare(editor.callsOf("setToolMode")[0].args, ["right"])
            // The controller has not switched: the tick stays where it was.
            verify(!menu.itemAt(3).checked)
            editor.toolMode = "right"
            compare(selector.iconName, "right")
            verify(menu.itemAt(3).checked)
            verify(!menu.itemAt(0).checked)
            if (menu.visible)
                menu.close()
            tryVerify(function() { return !menu.visible })
        }

        function test_toolMenuClosesOnASecondClick() {
            makeToolbar()
            var selector = named("timelineToolSelector")
            mouseClick(selector)
            tryVerify(function() { return made.toolMenu.opened })
            mouseClick(selector)
            tryVerify(function() { return !made.toolMenu.visible })
        }

        function test_axisMenuSetsTheSound_data() {
            return [
                { tag: "picture and sound", item: 1, audio: true },
                { tag: "picture only", item: 0, audio: false }
            ]
        }

        function test_axisMenuSetsTheSound(data) {
            editor.timelineSettings = { previewAxis: false, previewAxisAudio: false }
            makeToolbar()
            mouseClick(named("previewAxisOptions"))
            var menu = made.axisMenu
            tryVerify(function() { return menu.opened })
            verify(menu.itemAt(0).checked)
            verify(!menu.itemAt(1).checked)
            compare(menu.itemAt(1).objectName, "axisPictureAndSound")
            mouseClick(menu.itemAt(data.item))
            compare(editor.callsOf("setPreviewAxisAudio")[0].args, [data.audio])
            editor.timelineSettings = { previewAxis: true, previewAxisAudio: data.audio }
            compare(menu.itemAt(1).checked, data.audio)
            compare(menu.itemAt(0).checked, !data.audio)
            if (menu.visible)
                menu.close()
            tryVerify(function() { return !menu.visible })
        }

        function test_narrowToolbarScrolls_data() {
            return [
                { tag: "wide", width: 900, rightWidth: -1, scrolls: false },
                { tag: "narrow", width: 300, rightWidth: 120, scrolls: true },
                { tag: "very narrow", width: 150, rightWidth: 78, scrolls: true }
            ]
        }

        function test_narrowToolbarScrolls(data) {
            makeToolbar(data.width)
            var left = named("timelineToolbarLeft")
            var right = named("timelineToolbarRight")
            var rowWidth = right.contentWidth
            compare(right.width, data.rightWidth < 0 ? rowWidth : data.rightWidth)
            compare(right.x + right.width, data.width)
            compare(left.width, Math.max(0, right.x - 10))
            compare(left.contentWidth > left.width, data.scrolls)
            compare(right.contentWidth > right.width, data.scrolls)
            compare(left.ScrollBar.horizontal.size < 1, data.scrolls)
            compare(left.ScrollBar.horizontal.height, 3)
        }

        function test_tabLook_data() {
            return [
                { tag: "short title", pinned: false, name: "甲", title: "甲" },
                { tag: "pinned title", pinned: true, name: "时间线 2", title: "⌖ 时间线 2" },
                { tag: "long title", pinned: false, name: "一个非常非常非常非常非常非常非常非常非常长的时间线名字", title: "一个非常非常非常非常非常非常非常非常非常长的时间线名字" }
            ]
        }

        function test_tabLook(data) {
            made = tabComponent.createObject(root, { modelData: { id: "t1", displayName: data.name, pinned: data.pinned } })
            compare(made.title, data.title)
            compare(made.objectName, "timelineTab-t1")
            var metrics = Qt.createQmlObject("import QtQuick; TextMetrics {}", made)
            metrics.font.pixelSize = Tone.px(11)
            metrics.text = data.title
            compare(made.width, Math.min(240, Math.max(100, metrics.advanceWidth + 48)))
            compare(made.height, 28)
            metrics.destroy()
        }

        function test_tabWidthBounds_data() {
            return [
                { tag: "floor", advance: 10, width: 100 },
                { tag: "between", advance: 100, width: 148 },
                { tag: "ceiling", advance: 400, width: 240 }
            ]
        }

        function test_tabWidthBounds(data) {
            compare(Look.tabWidth(data.advance), data.width)
        }

        function test_activeTab() {
            editor.activeTimelineId = "t1"
            made = tabComponent.createObject(root, { modelData: { id: "t1", displayName: "甲", pinned: false } })
            compare(String(made.border.color), String(Tone.color("#87edc4")))
            editor.activeTimelineId = "t2"
            compare(String(made.border.color), String(Tone.color("#424b56")))
            mouseClick(made, 20, 14)
            compare(editor.callsOf("switchTimeline")[0].args, ["t1"])
        }

        function beginRename() {
            editor.timelines = makeTimelines(2)
            made = tabComponent.createObject(root, { modelData: { id: "t1", displayName: "时间线 2", pinned: false } })
            waitForRendering(made)
            mouseDoubleClickSequence(made, 20, 14)
            tryVerify(function() { return made.renaming })
            verify(made.field.activeFocus)
            compare(made.field.text, "时间线 2")
            compare(made.field.selectedText, "时间线 2")
            editor.calls = []
        }

        function test_escapeSendsNothing() {
            beginRename()
            keyClick(Qt.Key_B)
            keyClick(Qt.Key_Escape)
            verify(!made.renaming)
            compare(editor.callsOf("manageTimeline").length, 0)
        }

        function test_unchangedNameSendsNothing() {
            beginRename()
            keyClick(Qt.Key_Return)
            verify(!made.renaming)
            compare(editor.callsOf("manageTimeline").length, 0)
        }

        function test_enterCommitsTheName() {
            beginRename()
            made.field.text = "片头"
            keyClick(Qt.Key_Return)
            verify(!made.renaming)
            compare(editor.callsOf("manageTimeline").length, 1)
            compare(editor.callsOf("manageTimeline")[0].args, ["t1", "rename", "片头"])
        }

        function test_pressElsewhereCommitsTheName() {
            beginRename()
            made.field.text = "片尾"
            var inside = made.field.mapToItem(made.Window.window.contentItem, 5, 5)
            editor.editorPointerPressed(inside.x, inside.y)
            verify(made.renaming)
            var outside = made.mapToItem(made.Window.window.contentItem, 0, 200)
            editor.editorPointerPressed(outside.x, outside.y)
            verify(!made.renaming)
            compare(editor.callsOf("manageTimeline")[0].args, ["t1", "rename", "片尾"])
        }

        function test_nameIsAtMost120Characters() {
            beginRename()
            compare(made.field.maximumLength, 120)
        }

        function test_tabMenuLimits_data() {
            return [
                { tag: "one timeline", count: 1, add: true, remove: false },
                { tag: "two timelines", count: 2, add: true, remove: true },
                { tag: "fifteen timelines", count: 15, add: true, remove: true },
                { tag: "sixteen timelines", count: 16, add: false, remove: true }
            ]
        }

        function test_tabMenuLimits(data) {
            editor.timelines = makeTimelines(data.count)
            made = tabComponent.createObject(root, { modelData: editor.timelines[0] })
            var menu = made.menu
            compare(menu.objectName, "timelineContextMenu-t0")
            var byName = {}
            for (var i = 0; i < menu.count; ++i)
                byName[menu.itemAt(i).objectName] = menu.itemAt(i)
            compare(byName.timelineNew.enabled, data.add)
            compare(byName.timelineDuplicate.enabled, data.add)
            compare(byName.timelineDelete.enabled, data.remove)
            verify(byName.timelineRenameAction.enabled)
            compare(byName.timelinePin.text, "置顶")
        }

        function test_tabMenuActions() {
            editor.timelines = makeTimelines(3)
            made = tabComponent.createObject(root, { modelData: { id: "t1", displayName: "时间线 2", pinned: true } })
            waitForRendering(made)
            var menu = made.menu
            mouseClick(Find.child(made, "timelineMenu-t1"))
            tryVerify(function() { return menu.opened })
            compare(menu.itemAt(4).text, "取消置顶")
            menu.itemAt(2).triggered()
            menu.itemAt(3).triggered()
            menu.itemAt(4).triggered()
            menu.itemAt(0).triggered()
            compare(editor.calls.map(function(call) { return call.name + ":" + call.args.join("/") }),
                    ["manageTimeline:t1/duplicate", "manageTimeline:t1/delete", "manageTimeline:t1/pin", "addTimeline:"])
            menu.close()
            tryVerify(function() { return !menu.visible })
            menu.itemAt(1).triggered()
            tryVerify(function() { return made.renaming })
            verify(made.field.activeFocus)
        }

        function test_tabsWaitWhileRecording() {
            editor.recording = true
            made = tabComponent.createObject(root, { modelData: { id: "t1", displayName: "甲", pinned: false } })
            verify(!Find.child(made, "timelineMenu-t1").enabled)
            mouseDoubleClickSequence(made, 20, 14)
            verify(!made.renaming)
            compare(editor.calls.length, 0)
        }

        // Ticks follow the stored colour of the kind: none stored ticks "restore default".
        function test_colourTicks_data() {
            return [
                { tag: "empty colour", stored: "", ticked: 0 },
                { tag: "first palette colour", stored: "#438d78", ticked: 1 },
                { tag: "upper case is the same colour", stored: "#637BC2", ticked: 2 },
                { tag: "last palette colour", stored: "#827b69", ticked: 8 }
            ]
        }

        function test_colourTicks(data) {
            editor.preferences.setTimelineColor("audio", data.stored)
            made = colorsComponent.createObject(root)
            compare(made.title, "素材默认颜色")
            compare(made.count, 7)
            var audio = made.menuAt(1)
            compare(audio.title, "音频")
            compare(audio.count, 9)
            for (var i = 0; i < audio.count; ++i)
                compare(audio.itemAt(i).checked, i === data.ticked, "entry " + i)
            // The other kinds keep their own ticks.
            verify(made.menuAt(0).itemAt(0).checked)
        }

        function test_colourMenuEntries() {
            made = colorsComponent.createObject(root)
            var titles = []
            for (var i = 0; i < made.count; ++i)
                titles.push(made.menuAt(i).title)
            compare(titles, ["视频", "音频", "文字 / 字幕", "图形", "调整", "滤镜", "代码动画"])
            var video = made.menuAt(0)
            compare(video.itemAt(0).text, "恢复默认")
            compare(String(video.itemAt(0).swatch),
                    String(editor.preferences.timelineColor("video", "", false, editor.preferences.theme)))
            compare(video.itemAt(1).text, "#438D78")
            compare(String(video.itemAt(1).swatch), "#438d78")
            compare(video.itemAt(8).text, "#827B69")
        }

        function test_colourChoiceIsStored() {
            made = colorsComponent.createObject(root)
            var video = made.menuAt(0)
            video.itemAt(3).triggered()
            compare(editor.preferences.timelineColors.video, "#a26bb0")
            verify(video.itemAt(3).checked)
            verify(!video.itemAt(0).checked)
            video.itemAt(0).triggered()
            compare(editor.preferences.timelineColors.video, "")
            verify(video.itemAt(0).checked)
            verify(!video.itemAt(3).checked)
        }

        function openWindow() {
            var window = editorWindowComponent.createObject(root, { width: 1360, height: 920 })
            made = { editorWindow: window }
            window.show()
            tryCompare(window, "visible", true)
            waitForRendering(window.contentItem)
            return window
        }

        // The controller hands out a new list with every project change: a tab being renamed
        // stays while its timelines are the same, and follows a real change of them.
        function test_renameSurvivesUnrelatedChanges() {
            editor.timelines = makeTimelines(2)
            editor.activeTimelineId = "t1"
            var window = openWindow()
            var tab = Find.child(window.contentItem, "timelineTab-t1")
            mouseDoubleClickSequence(tab, 20, 14)
            tryVerify(function() { return tab.renaming })
            tab.field.text = "片头"
            editor.timelines = makeTimelines(2)
            wait(0)
            compare(Find.child(window.contentItem, "timelineTab-t1"), tab)
            verify(tab.field.activeFocus)
            verify(tab.renaming)
            compare(tab.field.text, "片头")
            keyClick(Qt.Key_Return)
            compare(editor.callsOf("manageTimeline")[0].args, ["t1", "rename", "片头"])
            var renamed = makeTimelines(2)
            renamed[1].displayName = "片头"
            editor.timelines = renamed
            tryVerify(function() {
                var shown = Find.child(window.contentItem, "timelineTab-t1")
                return shown !== null && shown.title === "片头"
            })
        }

        // A change of language renames every timeline: the tabs stay and take the new names; one
        // more timeline adds a tab beside them.
        function test_renamedTimelinesKeepTheirTabs() {
            editor.timelines = makeTimelines(2)
            var window = openWindow()
            var first = Find.child(window.contentItem, "timelineTab-t0")
            var second = Find.child(window.contentItem, "timelineTab-t1")
            verify(first !== null && second !== null)
            var renamed = makeTimelines(2)
            renamed[0].displayName = "Timeline 1"
            renamed[1].displayName = "Timeline 2"
            editor.timelines = renamed
            compare(Find.child(window.contentItem, "timelineTab-t0"), first)
            compare(Find.child(window.contentItem, "timelineTab-t1"), second)
            verify(first.title.indexOf("Timeline 1") >= 0)
            verify(second.title.indexOf("Timeline 2") >= 0)
            var longer = renamed.concat([{ id: "t2", displayName: "Timeline 3", pinned: false }])
            editor.timelines = longer
            var third = Find.child(window.contentItem, "timelineTab-t2")
            verify(third !== null)
            verify(third.title.indexOf("Timeline 3") >= 0)
            verify(Find.child(window.contentItem, "timelineTab-t0").title.indexOf("Timeline 1") >= 0)
        }

        function test_windowPlacesHeadersToolbarAndTabs() {
            editor.timelineTracks = [
                { audio: false, lane: 0, occupied: true, type: "video", state: {} },
                { audio: true, lane: 0, occupied: true, type: "audio", state: {} }
            ]
            editor.clips = [{ id: "c1", lane: 0, start: 0, length: 5000, name: "a.mp4" }]
            editor.musicClips = [{ id: "m1", lane: 0, start: 0, length: 4000, name: "s.mp3" }]
            editor.playbackStates = { "v:0": { locked: true, visible: false, muted: false, solo: false, audible: false },
                                      "a:0": { locked: false, visible: true, muted: true, solo: false, audible: false } }
            editor.timelines = makeTimelines(2)
            editor.activeTimelineId = "t0"
            var window = openWindow()
            var content = window.contentItem
            var canvas = window.timelineCanvas
            var view = canvas.view
            view.contentY = 20
            var column = Find.child(content, "trackHeaders")
            var rows = [[false, "video"], [true, "audio"]]
            for (var i = 0; i < rows.length; ++i) {
                var header = Find.child(column, "trackHeader-" + rows[i][1] + "-0")
                verify(header !== null)
                compare(header.y, canvas.rowY(rows[i][0], 0) - view.contentY)
                compare(header.height, canvas.rowHeight(rows[i][0], 0))
                compare(header.width, 152)
                var overlay = Find.child(content, "trackOverlay-" + rows[i][1] + "-0")
                compare(overlay.z, 25)
                compare(overlay.y, canvas.rowY(rows[i][0], 0))
                compare(overlay.width, view.width)
            }
            compare(Find.child(column, "videoTrack-visible").contentItem.active, false)
            compare(Find.child(column, "audioTrack-muted").contentItem.active, false)
            var videoOverlay = Find.child(content, "trackOverlay-video-0")
            verify(videoOverlay.visible && videoOverlay.locked && videoOverlay.hidden)
            verify(!Find.child(content, "trackOverlay-audio-0").visible)
            view.contentX = 150
            compare(videoOverlay.x, 150)
            var toolbar = Find.child(content, "timelineToolbar")
            verify(toolbar !== null)
            var slot = toolbar.parent
            compare(toolbar.width, slot.width)
            compare(toolbar.height, 40)
            verify(Find.child(content, "timelineTab-t0") !== null)
            verify(Find.child(content, "timelineTab-t1") !== null)
            var appearance = window.editorMenus.menus[2]
            compare(appearance.menuAt(appearance.count - 1).objectName, "timelineDefaultColorsMenu")
        }
    }
}
