.pragma library

// The type name of an item as Qt 6.4 prints it: "Name_QMLTYPE_12(0x…, \"objectName\")" for a
// type written in QML, "QQuickRowLayout(0x…)" for a C++ class. Only the name before the
// parenthesis counts, with the suffix of a QML type dropped, so an object name never matches.
function typeName(item) {
    if (!item)
        return ""
    var printed = String(item)
    var open = printed.indexOf("(")
    var name = open >= 0 ? printed.substring(0, open) : printed
    return name.replace(/_QML(TYPE)?_\d+$/, "")
}

function typeContains(item, names) {
    var name = typeName(item)
    for (var i = 0; i < names.length; ++i) {
        if (name.indexOf(names[i]) >= 0)
            return true
    }
    return false
}

var rowControls = ["NumberControl", "Slider", "SpinBox", "Switch", "TextField", "TextArea",
                   "ComboBox", "InspectorButton"]
var columnControls = ["Switch", "TextField", "TextArea", "InlineField", "SpinBox", "InspectorButton", "RoundButton"]

// Object names whose help key is another than the name.
var keyAliases = {
    subtitleSourceLanguage: "sourceLanguage",
    subtitleTargetLanguage: "translate",
    subtitleTranslate: "translate",
    subtitleHighlight: "highlight",
    subtitleRemoveFillers: "removeFillers",
    subtitleRemovePunctuation: "removePunctuation",
    subtitleClearExisting: "clearExisting",
    addSubtitleVocabulary: "vocabulary",
    projectProxyEnabled: "proxy",
    projectProxyResolution: "proxy",
    timelineFrameRate: "frameRate",
    projectFloatPipeline: "floatPipeline",
    projectFreeLayers: "freeLayers",
    projectColorSpace: "colorSpace",
    projectImportMode: "importMode"
}

function text(value) {
    return typeof value === "string" ? value : ""
}

// The help key of an item: its alias, its own key, field or name, the group of a near section,
// else the fallback.
function keyFor(item, fallback) {
    var name = text(item.objectName)
    if (keyAliases.hasOwnProperty(name))
        return keyAliases[name]
    var own = text(item.propertyKey) || text(item.field) || name
    if (own !== "")
        return own
    var ancestor = item.parent
    for (var depth = 0; depth < 3 && ancestor; ++depth, ancestor = ancestor.parent) {
        if (text(ancestor.group) !== "")
            return ancestor.group
    }
    return fallback
}

function isLabel(item) {
    return typeContains(item, ["Label"])
}

function usableLabel(item) {
    return isLabel(item) && text(item.text) !== "" && item.text !== "×"
}
