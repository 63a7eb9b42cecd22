.pragma library

// The clip kinds that have a default label colour, in menu order with their titles, and the
// palette offered for them.
var kinds = [
    { kind: "video", title: "视频" },
    { kind: "audio", title: "音频" },
    { kind: "text", title: "文字 / 字幕" },
    { kind: "graphic", title: "图形" },
    { kind: "adjustment", title: "调整" },
    { kind: "filter", title: "滤镜" },
    { kind: "codeAnimation", title: "代码动画" }
]

var palette = ["#438d78", "#637bc2", "#a26bb0", "#be7858", "#b39b4c", "#a85977", "#488eaa", "#827b69"]

// The label colours a clip's menu offers: none, then the first six of the palette.
var clipLabels = [""].concat(palette.slice(0, 6))

// The kind's stored colour in lower case, "" when none is stored.
function storedColor(colors, kind) {
    var value = colors ? colors[kind] : undefined
    return typeof value === "string" ? value.toLowerCase() : ""
}
