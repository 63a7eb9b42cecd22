import QtQuick
import QtTest
import "qrc:/qt/qml/Tesk/Editor/ExportOptions.js" as ExportOptions

// The export dialog's option rules, one row per case.
TestCase {
    name: "ExportLogic"

    // The export's own tables, as the dialog reads them.
    readonly property var tables: editor.exportOptionTables()

    function test_defaultsHoldEveryKey() {
        var keys = Object.keys(ExportOptions.defaults()).sort()
        compare(keys, ["audio", "audioBitrate", "audioFormat", "audioRate", "frameRate", "gif", "gifFps", "gifHeight",
                       "subtitle", "subtitleFormat", "video", "videoAudioBitrate", "videoAudioRate", "videoBitrate",
                       "videoCodec", "videoFormat", "videoHeight"])
    }

    function test_set_data() {
        return [
            { tag: "mp3 drops a rate it does not offer", start: { audioFormat: "wav", audioRate: 96000 },
              key: "audioFormat", value: "mp3", expect: { audioFormat: "mp3", audioRate: 48000 } },
            { tag: "mp3 lowers a bit rate above 320", start: { audioFormat: "m4a", audioBitrate: 512 },
              key: "audioFormat", value: "mp3", expect: { audioBitrate: 320 } },
            { tag: "wav 192 kHz to mp3 gives 48 kHz", start: { audioFormat: "wav", audioRate: 192000 },
              key: "audioFormat", value: "mp3", expect: { audioRate: 48000 } },
            { tag: "flac keeps 192 kHz", start: { audioFormat: "wav", audioRate: 192000 },
              key: "audioFormat", value: "flac", expect: { audioRate: 192000 } },
            { tag: "aac at 22.05 kHz lowers the bit rate to 256", start: { audioFormat: "m4a", audioBitrate: 320 },
              key: "audioRate", value: 22050, expect: { audioBitrate: 256 } },
            { tag: "video audio at 22.05 kHz lowers 320 to 256", start: { videoAudioBitrate: 320 },
              key: "videoAudioRate", value: 22050, expect: { videoAudioBitrate: 256 } },
            { tag: "an offered bit rate stays", start: { videoAudioBitrate: 192 },
              key: "videoAudioRate", value: 22050, expect: { videoAudioBitrate: 192 } },
            { tag: "an unrelated key changes only itself", start: {},
              key: "gif", value: true, expect: { gif: true, audioRate: 48000, audioBitrate: 192 } },
        ]
    }

    function test_set(data) {
        var start = ExportOptions.defaults()
        for (var name in data.start)
            start[name] = data.start[name]
        var result = ExportOptions.set(tables, start, data.key, data.value)
        for (var key in data.expect)
            compare(result[key], data.expect[key], key)
        compare(Object.keys(result).length, 17)
        verify(result !== start, "a new map, so bindings update")
    }

    function test_audioRates_data() {
        return [
            { tag: "mp3", format: "mp3", rates: [32000, 44100, 48000] },
            { tag: "wav", format: "wav", rates: [22050, 24000, 32000, 44100, 48000, 64000, 88200, 96000, 176400, 192000] },
            { tag: "flac", format: "flac", rates: [22050, 24000, 32000, 44100, 48000, 64000, 88200, 96000, 176400, 192000] },
            { tag: "m4a", format: "m4a", rates: [22050, 24000, 32000, 44100, 48000, 64000, 88200, 96000] },
            { tag: "aac", format: "aac", rates: [22050, 24000, 32000, 44100, 48000, 64000, 88200, 96000] },
        ]
    }

    function test_audioRates(data) {
        compare(ExportOptions.audioRates(tables, data.format), data.rates)
    }

    function test_audioBits_data() {
        return [
            { tag: "mp3 at 32 kHz still reaches 320", format: "mp3", rate: 32000, count: 10, last: 320 },
            { tag: "mp3 at 48 kHz stops at 320", format: "mp3", rate: 48000, count: 10, last: 320 },
            { tag: "aac at 22.05 kHz stops at 256", format: "aac", rate: 22050, count: 9, last: 256 },
            { tag: "aac at 24 kHz stops at 256", format: "aac", rate: 24000, count: 9, last: 256 },
            { tag: "aac at 32 kHz reaches 384", format: "aac", rate: 32000, count: 11, last: 384 },
            { tag: "aac at 44.1 kHz offers all", format: "aac", rate: 44100, count: 13, last: 512 },
        ]
    }

    function test_audioBits(data) {
        var bits = ExportOptions.audioBits(tables, data.format, data.rate)
        compare(bits.length, data.count)
        compare(bits[0], 64)
        compare(bits[bits.length - 1], data.last)
    }

    function test_frameRates_data() {
        return [
            { tag: "25 is standard", fps: 25, rates: [24, 25, 29.97, 30, 50, 59.94, 60, 120] },
            { tag: "23.976 joins first", fps: 23.976, rates: [23.976, 24, 25, 29.97, 30, 50, 59.94, 60, 120] },
            { tag: "48 joins in order", fps: 48, rates: [24, 25, 29.97, 30, 48, 50, 59.94, 60, 120] },
            { tag: "missing counts as 30", fps: undefined, rates: [24, 25, 29.97, 30, 50, 59.94, 60, 120] },
        ]
    }

    function test_frameRates(data) {
        compare(ExportOptions.frameRates(tables, data.fps), data.rates)
    }

    function test_labels() {
        compare(ExportOptions.rateItems(tables, "wav").map(item => item.label),
                ["22.05 kHz", "24 kHz", "32 kHz", "44.1 kHz", "48 kHz", "64 kHz", "88.2 kHz", "96 kHz", "176.4 kHz", "192 kHz"])
        compare(ExportOptions.frameRateItems(tables, 25)[2].label, "29.97 fps")
        var video = ExportOptions.videoBitrateItems(tables, "auto")
        compare(video[0], { label: "auto", value: 0 })
        compare(video[1].label, "0.5 Mbps")
        compare(video[video.length - 1].label, "200 Mbps")
        compare(ExportOptions.formatItems(tables, "audio").map(item => item.label), ["MP3", "WAV", "AAC / M4A", "FLAC"])
        compare(ExportOptions.formatItems(tables, "video").map(item => item.value), ["mp4", "mov", "mkv"])
        compare(ExportOptions.formatItems(tables, "subtitle").map(item => item.label), ["SRT", "ASS", "WebVTT"])
        compare(ExportOptions.heightItems(tables, "video", "原始").map(item => item.label),
                ["原始", "720p", "1080p", "1440p", "2160p"])
        compare(ExportOptions.heightItems(tables, "gif", "原始").map(item => item.value), [0, 360, 480, 720, 1080])
        compare(ExportOptions.gifRateItems(tables).map(item => item.label),
                ["5 fps", "10 fps", "15 fps", "24 fps", "30 fps"])
    }

    function test_formatTime_data() {
        return [
            { tag: "zero", ms: 0, text: "00:00:00" },
            { tag: "missing", ms: undefined, text: "00:00:00" },
            { tag: "negative", ms: -5000, text: "00:00:00" },
            { tag: "drops the milliseconds", ms: 5999, text: "00:00:05" },
            { tag: "past an hour", ms: 3725000, text: "01:02:05" },
            { tag: "past a hundred hours", ms: 360000000, text: "100:00:00" },
        ]
    }

    function test_formatTime(data) {
        compare(ExportOptions.formatTime(data.ms), data.text)
    }

    function test_sizeText_data() {
        return [
            { tag: "zero", bytes: 0, text: "0.0 MB" },
            { tag: "800 MiB", bytes: 800 * 1048576, text: "800.0 MB" },
            { tag: "just under a GiB", bytes: 1073741823, text: "1024.0 MB" },
            { tag: "one GiB", bytes: 1073741824, text: "1.00 GB" },
            { tag: "1.5 GiB", bytes: 1.5 * 1073741824, text: "1.50 GB" },
        ]
    }

    function test_sizeText(data) {
        compare(ExportOptions.sizeText(data.bytes), data.text)
    }

    function test_folderText_data() {
        return [
            { tag: "drive letter with a space", url: "file:///C:/Users/a%20b", text: "C:/Users/a b" },
            { tag: "unix path", url: "file:///home/a%20b/TESK", text: "/home/a b/TESK" },
            { tag: "non-ASCII", url: "file:///tmp/%E4%BD%9C%E5%93%81", text: "/tmp/作品" },
            { tag: "stray percent stays", url: "file:///tmp/100%", text: "/tmp/100%" },
            { tag: "empty", url: "", text: "" },
        ]
    }

    function test_folderText(data) {
        compare(ExportOptions.folderText(data.url), data.text)
    }

    function test_choiceIndex() {
        var items = [{ label: "a", value: 0 }, { label: "b", value: 720 }]
        compare(ExportOptions.choiceIndex(items, 720), 1)
        compare(ExportOptions.choiceIndex(items, 999), 0)
    }
}
