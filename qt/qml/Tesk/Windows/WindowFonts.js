.pragma library

// The interface font of a top-level window for a UI language. Off Windows every script but
// Devanagari comes from the system's sans-serif font.
function family(language, os) {
    if (language === "hi")
        return "Noto Sans Devanagari"
    if (os !== "windows")
        return "sans-serif"
    var families = { "zh-TW": "Microsoft JhengHei UI", ar: "Segoe UI", ja: "Yu Gothic UI", ko: "Malgun Gothic",
                     zh: "Microsoft YaHei UI" }
    return families[language] || "Segoe UI"
}
