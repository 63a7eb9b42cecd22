import QtQuick
import QtQuick.Controls
import Tesk

// What the inspector's pages share through their host: the open sections, the selection's modes,
// the matte, beauty and tracking tools, and the functions that write a clip's values and open
// their menus. The inspector panel is one; a page's tests may make a bare one.
Item {
    id: host

    property var sectionStates: ({})
    property bool globalSettings: false
    property bool textTrackingPicking: false
    property string matteTool: ""
    property string maskId: ""
    property bool advancedShapes: false
    property int trackingDirection: 0
    property string beautyTool: ""
    property bool beautyBodyMode: false
    property real beautyBrushSize: 25
    property real beautyStrength: 50
    property bool beautyProtect: true
    property bool chromaScreen: false
    // True while an effect card is dragged from a gallery the inspector hosts.
    property bool effectDragging: false
    readonly property color muted: Tone.muted
    readonly property var defaultColorPresets: [
        "#000000", "#242424", "#494949", "#6d6d6d", "#929292", "#b6b6b6", "#dbdbdb", "#ffffff",
        "#810e0e", "#81530e", "#6a810e", "#25810e", "#0e813c", "#0e8181", "#0e3c81", "#250e81",
        "#6a0e81", "#810e53", "#ca1616", "#ca8216", "#a6ca16", "#3aca16", "#16ca5e", "#16caca",
        "#165eca", "#3a16ca", "#a616ca", "#ca1682", "#eb4747", "#eba947", "#caeb47", "#68eb47",
        "#47eb89", "#47ebeb", "#4789eb", "#6847eb", "#ca47eb", "#eb47a9", "#f39191", "#f3cc91",
        "#dff391", "#a4f391", "#91f3b8", "#91f3f3", "#91b8f3", "#a491f3", "#df91f3", "#f391cc"
    ]
    readonly property var shapeOptions: [
        [["linear", "◒", qsTr("线性")], ["mirror", "═", qsTr("镜面")], ["circle", "●", qsTr("圆形")],
         ["rect", "■", qsTr("矩形")], ["cutout", "◉", qsTr("抠像")], ["pen", "✒", qsTr("钢笔")],
         ["text", "T", qsTr("文字")], ["star", "★", qsTr("星型")], ["heart", "♥", qsTr("爱心")]],
        [["cap", "▰", qsTr("圆角瓶盖")], ["cookie", "✺", qsTr("饼干")], ["octagon", "⯃", qsTr("八角形")],
         ["hexagon", "⬢", qsTr("六边形")], ["explosion", "✷", qsTr("爆炸")], ["brush", "▱", qsTr("油漆刷")],
         ["concave", "✦", qsTr("内角四角形")], ["star12", "✹", qsTr("十二角星")], ["vase", "⚱", qsTr("花瓶")],
         ["petal", "✿", qsTr("花瓣")], ["torn", "≋", qsTr("撕边")], ["doubleTriangle", "⧓", qsTr("双三角")],
         ["triangle", "▲", qsTr("等边三角形")], ["bookmark", "⚑", qsTr("书签")], ["arch", "∩", qsTr("拱形")]]
    ]

    // The page the user chose in the main tab bar ("" for the first), and the current indexes of
    // the sub-tab bars.
    property string chosenPage: ""
    property int pictureTabIndex: 0
    property int audioTabIndex: 0
    property int textTabIndex: 0

    // ---- Modes, from the selection summary and the tab indexes ----
    readonly property var selectionInfo: Program.editor.selectionInfo
    // The selection's pages as {id, label} rows in tab order, and the one on screen.
    readonly property var pages: Program.editor.inspectorPages || []
    readonly property int pageIndex: {
        for (var i = 0; i < pages.length; ++i) {
            if (pages[i].id === chosenPage)
                return i
        }
        return 0
    }
    readonly property string pageId: pageIndex < pages.length ? String(pages[pageIndex].id) : ""
    readonly property var clipValues: Object.assign({}, Program.editor.clipTransform)
    readonly property bool codeMode: selectionInfo.codeAnimationOnly === true
    readonly property bool filterMode: selectionInfo.filterOnly === true
    readonly property bool multiMode: selectionInfo.count > 1
    readonly property bool selectionMode: selectionInfo.count > 0
    readonly property bool sharedTransformOnly: multiMode && selectionInfo.audioCount === 0
        && ((selectionInfo.textCount > 0 && selectionInfo.hasAdjustment !== true
             && (selectionInfo.videoCount > 0 || (selectionInfo.hasGraphic === true && selectionInfo.graphicOnly !== true)))
            || (selectionInfo.videoCount > 0 && selectionInfo.hasCompound === true && selectionInfo.hasAdjustment !== true))
    readonly property bool textOnlyMode: !sharedTransformOnly && selectionInfo.textCount > 0
                                         && selectionInfo.videoCount === 0 && selectionInfo.audioCount === 0
    readonly property bool graphicMode: textOnlyMode && selectionInfo.graphicOnly === true
    readonly property bool subtitleMode: textOnlyMode && !multiMode && selectionInfo.subtitleOnly === true
    readonly property bool textTrackingPageActive: !multiMode && textOnlyMode && pageId === "tracking"
    readonly property bool clipMode: selectionInfo.hasFilter !== true && !sharedTransformOnly
                                     && selectionInfo.transformSupported === true
                                     && !(multiMode && selectionInfo.hasCompound === true
                                          && selectionInfo.hasAdjustment === true)
    readonly property bool singleAudioMode: !multiMode && selectionInfo.audioCount === 1
    readonly property bool videoAudioTab: clipMode && !multiMode && !codeMode && selectionInfo.videoOnly === true
    readonly property bool commonAudioPage: multiMode && selectionInfo.audioParameters === true
    readonly property bool adjustmentMode: selectionInfo.adjustmentOnly === true
                                           || (multiMode && selectionInfo.hasAdjustment === true)
    readonly property bool sharedMask: multiMode && clipMode && selectionInfo.maskCompatible === true
    readonly property int pictureMaskIndex: multiMode ? 1 : 2
    readonly property bool codePage: codeMode && pageId === "code"
    readonly property bool colorPageActive: clipMode && (adjustmentMode || pageId === "grading")
    // The colour page's sub-page on screen, -1 while that page is not made; its mask sub-page
    // edits the mask that limits the grade.
    property int colorPage: -1
    readonly property bool gradingMaskPage: clipMode && colorPage === 4
    readonly property bool effectPageActive: !multiMode
        && ((textOnlyMode && pageId === "animation")
            || (clipMode && !adjustmentMode && (pageId === "animation" || pageId === "effects")))
    readonly property bool audioPage: pageId === "audio"
    readonly property var soundValues: audioPage ? Program.editor.audioSettings : ({ available: false, canKeyframe: false })
    // A background operation runs on a selected clip, text or music clip.
    readonly property bool operationBusy: selectionInfo.processing === true
    readonly property bool pictureTabsShown: clipMode && (!multiMode || sharedMask) && !adjustmentMode
                                             && pageId === "picture"
    readonly property bool beautyPage: !multiMode && !codeMode && clipMode && pageId === "picture"
                                       && pictureTabIndex === 3
    readonly property var beautyTargets: beautyPage ? Program.editor.beautyTargets : []
    readonly property var currentBeautyValues: beautyPage ? Program.editor.beautyValues : ({})
    readonly property bool hasFaceSelection: beautyTargets.some(function(target) {
        return target.kind === "faces" && target.selected === true
    })
    readonly property bool hasBodySelection: beautyTargets.some(function(target) {
        return target.kind === "bodies" && target.selected === true
    })
    readonly property string mattePage: {
        if (gradingMaskPage)
            return clipValues.maskEnabled === true ? "mask" : ""
        if (clipMode && Program.editor.selectedClipIndices.length === 1 && pageId === "picture") {
            if (!codeMode && pictureTabIndex === 1 && clipValues.cutoutEnabled === true)
                return "cutout"
            if (pictureTabIndex === pictureMaskIndex && clipValues.maskEnabled === true)
                return "mask"
        }
        return ""
    }
    readonly property string matteClip: {
        var index = Program.editor.inspectedClip
        var clips = Program.editor.clips || []
        return index >= 0 && index < clips.length && clips[index] ? String(clips[index].id) : ""
    }
    readonly property var matteShape: {
        var shapes = clipValues.maskShapes || []
        for (var i = 0; i < shapes.length; ++i) {
            if (shapes[i].id === maskId)
                return shapes[i]
        }
        return shapes.length > 0 ? shapes[0] : null
    }
    readonly property string maskPrefix: "mask:" + (matteShape ? matteShape.id : "") + ":"
    readonly property real matteBrushSize: {
        var size = mattePage === "mask" ? clipValues[maskPrefix + "brushSize"] : clipValues.cutoutBrushSize
        return size === undefined || size === null ? 12 : size
    }
    readonly property string inspectedName: {
        var index = Program.editor.inspectedClip
        var clips = Program.editor.clips || []
        return index >= 0 && index < clips.length && clips[index] && clips[index].name !== undefined
               ? String(clips[index].name) : ""
    }
    readonly property var seamSelection: Program.editor.selectedTransition
    readonly property bool seamMode: seamSelection.id !== undefined && String(seamSelection.id) !== ""
    // The inspector's scrolling view, which colour rows scroll to make room for their picker.
    property Flickable inspectorFlickable: null

    // ---- Functions the pages use ----
    function sectionKey(group) {
        return String(group).indexOf("mask:") === 0 ? "maskParameters" : String(group)
    }

    function setSectionOpen(group, value) {
        var states = Object.assign({}, sectionStates)
        states[sectionKey(group)] = value
        sectionStates = states
    }

    function setValue(key, value) {
        var values = {}
        values[key] = value
        return Program.editor.setClipTransform(values)
    }

    // Opens a menu below its button, no taller than the room left above the window's bottom.
    function openBelow(menu, anchor) {
        if (!menu.visible) {
            var overlay = Overlay.overlay
            var natural = menu.implicitHeight
            if (overlay) {
                var room = overlay.height - 8 - anchor.mapToItem(overlay, 0, anchor.height).y
                menu.height = Math.min(natural, Math.max(40, room))
            } else {
                menu.height = natural
            }
        }
        menu.toggleFrom(anchor)
    }

    function changeShape(action, value) {
        var next = Program.editor.editMaskShape(action, matteShape ? String(matteShape.id) : "",
                                        value === undefined || value === null ? "" : String(value))
        if (next !== "")
            maskId = next
        if (action === "type" || action === "remove" || action === "add")
            matteTool = ""
    }

    function shapeLabel(type) {
        for (var row = 0; row < shapeOptions.length; ++row) {
            for (var i = 0; i < shapeOptions[row].length; ++i) {
                if (shapeOptions[row][i][0] === type)
                    return shapeOptions[row][i][2]
            }
        }
        return ""
    }

    // Shows the page `id` of the selection's pages; the first one where the selection has none
    // such.
    function openPage(id) {
        chosenPage = String(id)
    }
}
