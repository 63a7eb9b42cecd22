import QtQuick
import QtTest
import Tesk
import "Find.js" as Find
import "InspectorPages.js" as Pages

// Every number the inspector's pages offer for a settings key takes its range from the settings
// schema: the key's own bounds, or the inspector range the control names there. Each page is
// opened with all its sections unfolded and every bound control is compared with the schema. The
// beauty page's sliders edit a person's values, whose ranges are the beauty catalogue's.
Item {
    id: root
    width: 420
    height: 1400

    Component {
        id: panelComponent

        InspectorPanel {
            width: 380
            height: 1380
        }
    }

    TestCase {
        name: "InspectorSchemaBounds"
        when: windowShown

        readonly property var video: ({ count: 1, videoCount: 1, audioCount: 0, textCount: 0, transformSupported: true,
                                        videoOnly: true })
        readonly property var videos: ({ count: 2, videoCount: 2, audioCount: 0, textCount: 0,
                                         transformSupported: true, videoOnly: true })
        readonly property var audioClip: ({ count: 1, videoCount: 0, audioCount: 1, textCount: 0 })
        readonly property var title: ({ count: 1, videoCount: 0, audioCount: 0, textCount: 1 })
        readonly property var graphic: ({ count: 1, videoCount: 0, audioCount: 0, textCount: 1, graphicOnly: true })

        // Controls whose range is no stored bound at all, with the reason.
        readonly property var ownRanges: ({
            "fadeIn": "a fade reaches at most the clip's length",
            "fadeOut": "a fade reaches at most the clip's length"
        })

        function init() {
            editor.reset()
        }

        function unfoldEverything(panel) {
            for (var round = 0; round < 4; ++round) {
                var sections = Find.children(panel, function(object) {
                    return typeof object.group === "string" && object.group !== "" && object.expanded === false
                           && object.foldable === true
                })
                if (sections.length === 0)
                    break
                for (var i = 0; i < sections.length; ++i)
                    panel.setSectionOpen(sections[i].group, true)
                waitForRendering(panel)
            }
        }

        function boundControls(panel) {
            return Find.children(panel, function(object) {
                return typeof object.propertyKey === "string" && object.propertyKey !== ""
                       && typeof object.from === "number" && typeof object.to === "number"
                       && typeof object.factor === "number"
            })
        }

        // The schema row a control's bounds come from, by the lookup the pages' shared control uses.
        function schemaRow(schema, control) {
            if (typeof control.rangeName === "string" && control.rangeName !== "")
                return schema["inspector:" + control.rangeName]
            var key = control.propertyKey
            if (key.indexOf("mask:") === 0)
                return schema["mask:" + key.substring(key.lastIndexOf(":") + 1)]
            return schema[key]
        }

        function test_everyBoundNumberFollowsTheSchema_data() {
            var masked = { maskEnabled: true, maskShapes: [{ id: "s1", type: "rect" }] }
            var written = { maskEnabled: true, maskShapes: [{ id: "s1", type: "text" }] }
            var drawn = { maskEnabled: true, maskShapes: [{ id: "s1", type: "cutout" }] }
            return [
                { tag: "picture", info: video, pages: Pages.video, picture: 0, values: {} },
                { tag: "cut-out", info: video, pages: Pages.video, picture: 1, values: { portraitEnabled: true } },
                { tag: "mask shape", info: video, pages: Pages.video, picture: 2, values: masked },
                { tag: "text mask", info: video, pages: Pages.video, picture: 2, values: written },
                { tag: "painted mask", info: video, pages: Pages.video, picture: 2, values: drawn },
                { tag: "several clips", info: videos, pages: Pages.videos, picture: 0, values: {} },
                { tag: "audio", info: audioClip, pages: Pages.audio, picture: 0, values: {} },
                { tag: "text", info: title, pages: Pages.title, picture: 0, values: {} },
                { tag: "graphic", info: graphic, pages: Pages.graphic, picture: 0, values: {} }
            ]
        }

        function test_everyBoundNumberFollowsTheSchema(data) {
            var schema = editor.settingSchema()
            editor.inspectorPages = Pages.rows(data.pages)
            editor.selectionInfo = data.info
            editor.selectedClipIndices = data.info.count > 1 ? [0, 1] : [0]
            editor.clipTransform = data.values
            var panel = createTemporaryObject(panelComponent, root)
            verify(panel !== null)
            panel.pictureTabIndex = data.picture
            waitForRendering(panel)
            unfoldEverything(panel)
            var controls = boundControls(panel)
            verify(controls.length > 0, "the page shows numbers")
            var checked = 0
            for (var i = 0; i < controls.length; ++i) {
                var control = controls[i]
                var name = control.objectName + " (" + control.propertyKey + ")"
                if (ownRanges[control.propertyKey] !== undefined)
                    continue
                var row = schemaRow(schema, control)
                verify(row !== undefined, "the schema holds the range of " + name)
                compare(control.from, Math.round(row.low * control.factor), "the lower bound of " + name)
                compare(control.to, Math.round(row.high * control.factor), "the upper bound of " + name)
                ++checked
            }
            verify(checked > 0, "some number is bound to a key")
        }
    }
}
