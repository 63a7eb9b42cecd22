.pragma library

// The inspector's pages as the controller lists them (`editor.inspectorPages`), by id.
var labels = {
    picture: "画面", audio: "音频", speed: "变速", animation: "动画", effects: "特效", grading: "调整",
    code: "代码动画", filter: "滤镜", text: "文本", graphic: "图形", subtitle: "字幕", tracking: "跟踪",
    speech: "朗读"
}

// The rows of the pages `ids`, in that order.
function rows(ids) {
    return (ids || []).map(function(id) { return { id: id, label: labels[id] } })
}

// The pages of the selections the tests make most.
var video = ["picture", "audio", "speed", "animation", "effects", "grading"]
var still = ["picture", "speed", "animation", "effects", "grading"]
var code = ["picture", "animation", "effects", "grading", "code"]
var audio = ["audio", "speed"]
var title = ["text", "animation", "tracking", "speech"]
var cue = ["subtitle", "text", "animation", "tracking", "speech"]
var graphic = ["graphic", "animation", "tracking"]
var videos = ["picture", "grading"]
