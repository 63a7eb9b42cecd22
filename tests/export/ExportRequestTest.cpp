/*
 * Checks how a loose map of export options becomes either a typed request or a refusal sentence,
 * and that the offered option tables agree with that judgement. Two helpers build option maps,
 * which table-driven tests pass to parseExportRequest: one table expects an exact sentence, the
 * other the ordered list of outputs. A further test follows single values into the typed encodings
 * and pins the defaults for an empty map. The last test feeds the choices listed by
 * exportOptionTables back through the parser and audioCodecArguments, so a table and its
 * validation cannot drift apart unnoticed.
 */
#include "export/ExportRequest.h"

#include <gtest/gtest.h>

using namespace tesk;

namespace {

// The refusals are compared verbatim, so rewording either sentence in the parser means changing it
// here too. This one answers a bad encoding value such as a rate, height, bitrate or codec; the
// next answers a format that the chosen output does not have.
const QString invalid = QStringLiteral("导出配置无效");
const QString kind = QStringLiteral("请选择有效的导出类型和格式");

// A complete, acceptable selection with only the video switched on. The outputs that are off still
// carry valid settings, so a row can turn one on and break a single value, leaving just one
// possible cause for a refusal. There is no gifFormat key; a GIF chosen without it still comes out
// as "gif".
QVariantMap dialogDefaults()
{
    return {{QStringLiteral("video"), true}, {QStringLiteral("videoHeight"), 0},
        {QStringLiteral("videoFormat"), QStringLiteral("mp4")}, {QStringLiteral("frameRate"), 30},
        {QStringLiteral("videoBitrate"), 0}, {QStringLiteral("videoCodec"), QStringLiteral("h264")},
        {QStringLiteral("videoAudioBitrate"), 192}, {QStringLiteral("videoAudioRate"), 48000},
        {QStringLiteral("audio"), false}, {QStringLiteral("audioFormat"), QStringLiteral("mp3")},
        {QStringLiteral("audioBitrate"), 192}, {QStringLiteral("audioRate"), 48000}, {QStringLiteral("gif"), false},
        {QStringLiteral("gifHeight"), 480}, {QStringLiteral("gifFps"), 15}, {QStringLiteral("subtitle"), false},
        {QStringLiteral("subtitleFormat"), QStringLiteral("srt")}};
}

// Takes the map by value, so the caller's copy stays as it was. Inserting replaces a key that is
// already there: with(dialogDefaults(), {{"gifFps", 0}}) turns 15 into 0 and leaves the rest. A
// plain string literal given as a value is held by its QVariant as a QString.
QVariantMap with(QVariantMap options, std::initializer_list<std::pair<const char*, QVariant>> changes)
{
    for (const auto& [key, value] : changes)
        options.insert(QLatin1String(key), value);
    return options;
}

TEST(ParseExportRequest, RefusesWhatTheExportCannotHonourWithItsSentence)
{
    // Only the flag is set, so everything else in the rows built on it falls back to the parser's
    // own defaults.
    const QVariantMap video{{QStringLiteral("video"), true}};
    struct Row {
        const char* reason;
        QVariantMap options;
        QString refusal;
    };
    // Rows without any output flag are still refused for a bad video setting, because a request
    // that names no output is judged by its video encoding. The AAC rows turn on a ceiling of
    // twelve bits per sample of rate: 22050 × 12 = 264600 bit/s, so both 512 and 320 kbit/s are
    // too much at that rate although the numbers may be fine at a higher one.
    const Row rows[] = {
        {"rateZero", {{QStringLiteral("frameRate"), 0}}, invalid},
        {"rateNaN", {{QStringLiteral("frameRate"), qQNaN()}}, invalid},
        {"rateNoNumber", {{QStringLiteral("frameRate"), QStringLiteral("fast")}}, invalid},
        {"rateAbove120", with(video, {{"frameRate", 121}}), invalid},
        {"heightNotListed", {{QStringLiteral("videoHeight"), 1000}}, invalid},
        {"negativeBitrate", {{QStringLiteral("videoBitrate"), -1}}, invalid},
        {"bitrateTooHigh", {{QStringLiteral("videoBitrate"), 200001}}, invalid},
        {"otherCodec", {{QStringLiteral("videoCodec"), QStringLiteral("vp9")}}, invalid},
        {"videoAudioRateNotListed", {{QStringLiteral("videoAudioRate"), 11025}}, invalid},
        {"videoAudioRateAboveAac", {{QStringLiteral("videoAudioRate"), 176400}}, invalid},
        {"videoAudioBitrateAboveTheRate",
            {{QStringLiteral("videoAudioRate"), 22050}, {QStringLiteral("videoAudioBitrate"), 512}}, invalid},
        {"gifHeightNotListed", with(dialogDefaults(), {{"gif", true}, {"gifHeight", 600}}), invalid},
        {"gifRateZero", with(dialogDefaults(), {{"video", false}, {"gif", true}, {"gifFps", 0}}), invalid},
        {"mp3RateOutsideItsThree", with(dialogDefaults(), {{"audio", true}, {"audioRate", 22050}}), invalid},
        {"mp3BitrateAbove320", with(dialogDefaults(), {{"audio", true}, {"audioBitrate", 384}}), invalid},
        {"m4aBitrateTooHighForTheRate",
            with(dialogDefaults(),
                {{"audio", true}, {"audioFormat", "m4a"}, {"audioRate", 22050}, {"audioBitrate", 320}}),
            invalid},
        {"wavBitrateNotListed",
            with(dialogDefaults(), {{"audio", true}, {"audioFormat", "wav"}, {"audioBitrate", 100}}), invalid},
        {"videoFormatsAreCaseSensitive", with(video, {{"videoFormat", "MP4"}}), kind},
        {"audioFormatNotListed", with(dialogDefaults(), {{"audio", true}, {"audioFormat", "ogg"}}), kind},
        {"gifFormatIsGif", with(dialogDefaults(), {{"gif", true}, {"gifFormat", "png"}}), kind},
        {"subtitleFormatNotListed", with(dialogDefaults(), {{"subtitle", true}, {"subtitleFormat", "txt"}}), kind},
        // The format comes first: a batch names its files before it encodes them.
        {"formatBeforeEncoding", with(video, {{"videoFormat", "webm"}, {"frameRate", 0}}), kind},
    };
    for (const Row& row : rows) {
        const ParsedExportRequest parsed = parseExportRequest(row.options);
        // EXPECT rather than ASSERT lets the remaining rows run after a failure, and the reason
        // tells which row it was.
        EXPECT_FALSE(parsed.request.has_value()) << row.reason;
        EXPECT_EQ(parsed.refusal, row.refusal) << row.reason;
    }
}

TEST(ParseExportRequest, ReadsEveryOptionOnceAndJudgesOnlyTheOutputsChosen)
{
    struct Row {
        const char* reason;
        QVariantMap options;
        QList<ExportKind> kinds;
        QStringList formats;
    };
    // An empty map succeeds with no outputs at all, which is different from a refusal. The row
    // with all four kinds sets them in another order, and a QVariantMap sorts by key anyway, so
    // the expected video, audio, GIF, subtitle order has to come from the parser. In the last row
    // 256000 bit/s stays under the 264600 that 22050 Hz allows.
    const Row rows[] = {
        {"singleFileAtDefaults", {}, {}, {}},
        {"dialogDefaults", dialogDefaults(), {ExportKind::Video}, {QStringLiteral("mp4")}},
        {"everyKindInBatchOrder",
            with(dialogDefaults(),
                {{"subtitle", true}, {"subtitleFormat", "vtt"}, {"gif", true}, {"audio", true}, {"audioFormat", "flac"},
                    {"audioRate", 192000}}),
            {ExportKind::Video, ExportKind::Audio, ExportKind::Gif, ExportKind::Subtitle},
            {QStringLiteral("mp4"), QStringLiteral("flac"), QStringLiteral("gif"), QStringLiteral("vtt")}},
        // A GIF takes its own height and rate, so the video's are not its concern.
        {"gifAloneIgnoresTheVideoRate", with(dialogDefaults(), {{"video", false}, {"gif", true}, {"frameRate", 0}}),
            {ExportKind::Gif}, {QStringLiteral("gif")}},
        {"subtitlesAloneIgnoreEveryEncoding",
            with(dialogDefaults(),
                {{"video", false}, {"subtitle", true}, {"frameRate", 0}, {"audioRate", 1}, {"gifHeight", 7}}),
            {ExportKind::Subtitle}, {QStringLiteral("srt")}},
        {"audioBitrateMayReachTwelveTimesTheRate",
            with(dialogDefaults(), {{"videoAudioRate", 22050}, {"videoAudioBitrate", 256}}), {ExportKind::Video},
            {QStringLiteral("mp4")}},
    };
    for (const Row& row : rows) {
        const ParsedExportRequest parsed = parseExportRequest(row.options);
        // This must stop the test, since the loop below dereferences the request.
        ASSERT_TRUE(parsed.request.has_value()) << row.reason << ": " << parsed.refusal.toStdString();
        EXPECT_TRUE(parsed.refusal.isEmpty()) << row.reason;
        QList<ExportKind> kinds;
        QStringList formats;
        for (const ExportOutput& output : parsed.request->outputs) {
            kinds << output.kind;
            formats << output.format;
        }
        // List equality covers length and order, so an extra, missing or swapped output fails
        // here.
        EXPECT_EQ(kinds, row.kinds) << row.reason;
        EXPECT_EQ(formats, row.formats) << row.reason;
        // The options carry no timeline content, so parsing has to leave the baked part empty.
        EXPECT_TRUE(parsed.request->baked.clips.isEmpty() && parsed.request->baked.composite.isEmpty()) << row.reason;
    }
}

TEST(ParseExportRequest, CarriesTheEncodingsTyped)
{
    // Each value differs from its default, so a field the parser failed to read would show up. The
    // two sound settings differ from each other as well, which exposes a mix-up between the
    // video's track and the separate audio file. The m4a pair sits exactly on the ceiling, 32000 ×
    // 12 = 384000 bit/s, and must still pass.
    const ParsedExportRequest parsed = parseExportRequest(with(dialogDefaults(),
        {{"frameRate", 29.97}, {"videoHeight", 1080}, {"videoBitrate", 8000}, {"videoCodec", "hevc"},
            {"videoAudioRate", 44100}, {"videoAudioBitrate", 320}, {"gif", true}, {"gifHeight", 360}, {"gifFps", 10},
            {"audio", true}, {"audioFormat", "m4a"}, {"audioRate", 32000}, {"audioBitrate", 384}}));
    ASSERT_TRUE(parsed.request) << parsed.refusal.toStdString();
    const ExportRequest& request = *parsed.request;
    // Exact comparison of the double is intended: the rate should pass through without rounding or
    // arithmetic.
    EXPECT_EQ(request.video.frameRate, 29.97);
    EXPECT_EQ(request.video.height, 1080);
    EXPECT_EQ(request.video.videoBitrate, 8000);
    EXPECT_EQ(request.video.codec, VideoCodec::Hevc);
    EXPECT_EQ(request.video.audioRate, 44100);
    EXPECT_EQ(request.video.audioBitrate, 320);
    // The GIF is the video at its own height and rate.
    EXPECT_EQ(request.gif.frameRate, 10);
    EXPECT_EQ(request.gif.height, 360);
    EXPECT_EQ(request.gif.codec, VideoCodec::Hevc);
    EXPECT_EQ(request.audio.rate, 32000);
    EXPECT_EQ(request.audio.bitrate, 384);
    EXPECT_FALSE(request.encoder.hardware) << "the editor copies the encoder, never the options";

    // Copied by value because the parse result is a temporary that is gone after this statement; a
    // reference into it would dangle. The unset rate below also shows that the 30 in the dialog's
    // map is not the parser's own default.
    const ExportRequest bare = *parseExportRequest({}).request;
    EXPECT_FALSE(bare.video.frameRate.has_value()) << "no rate asked: the canvas rate";
    EXPECT_EQ(bare.video.height, 0);
    EXPECT_EQ(bare.video.codec, VideoCodec::H264);
    EXPECT_EQ(bare.gif.frameRate, 15);
    EXPECT_EQ(bare.gif.height, 480);
    EXPECT_EQ(bare.audio.rate, 48000);
    EXPECT_EQ(bare.audio.bitrate, 192);
}

// Whatever the dialog offers from the tables, the export accepts.
TEST(ExportOptionTables, EveryOfferedChoiceIsAccepted)
{
    const QVariantMap tables = exportOptionTables();
    const QVariantMap rates = tables.value(QStringLiteral("audioRates")).toMap();
    // Nested one level deeper than the rates: format, then the rate written as text, then the list
    // of bitrates.
    const QVariantMap bitrates = tables.value(QStringLiteral("audioBitrates")).toMap();
    // Looking up a missing key yields an empty list, and a loop over that would pass without
    // testing anything. Pinning the contents and sizes first rules this out for these three
    // entries.
    EXPECT_EQ(rates.value(QStringLiteral("mp3")).toList(), (QVariantList{32000, 44100, 48000}));
    EXPECT_EQ(rates.value(QStringLiteral("wav")).toList().size(), 10);
    EXPECT_EQ(rates.value(QStringLiteral("aac")).toList().size(), 8);
    int offered = 0;
    for (const QString& format : exportFormats(ExportKind::Audio)) {
        for (const QVariant& rate : rates.value(format).toList()) {
            // The numeric rate is turned into the text key, so 48000 looks up "48000". A rate
            // without an entry gives an empty list, which the next line reports.
            const QVariantList bits = bitrates.value(format).toMap().value(rate.toString()).toList();
            EXPECT_FALSE(bits.isEmpty()) << format.toStdString() << rate.toInt();
            for (const QVariant& bitrate : bits) {
                ++offered;
                // Asks the step that builds the codec arguments directly, so an offered pair is
                // known to be encodable and not merely to pass the option parser.
                EXPECT_TRUE(audioCodecArguments(format, {rate.toInt(), bitrate.toInt()}))
                    << format.toStdString() << " " << rate.toInt() << " " << bitrate.toInt();
            }
        }
    }
    // Guards against the loops above running over little or nothing and so passing unnoticed.
    EXPECT_GT(offered, 100);
    // The "aac" lists serve the sound track inside a video, hence the check through the videoAudio
    // options. Rate and bitrate are tried as a pair because the allowed bitrate depends on the
    // rate.
    for (const QVariant& rate : rates.value(QStringLiteral("aac")).toList()) {
        for (const QVariant& bitrate : bitrates.value(QStringLiteral("aac")).toMap().value(rate.toString()).toList()) {
            EXPECT_TRUE(parseExportRequest(
                {{QStringLiteral("videoAudioRate"), rate}, {QStringLiteral("videoAudioBitrate"), bitrate}})
                            .request)
                << rate.toInt() << " " << bitrate.toInt();
        }
    }
    // From here one value is varied at a time and the rest is left out, so a failure points at
    // that value alone.
    for (const QVariant& rate : tables.value(QStringLiteral("frameRates")).toList())
        EXPECT_TRUE(parseExportRequest({{QStringLiteral("frameRate"), rate}}).request) << rate.toDouble();
    for (const QVariant& bitrate : tables.value(QStringLiteral("videoBitrates")).toList())
        EXPECT_TRUE(parseExportRequest({{QStringLiteral("videoBitrate"), bitrate}}).request) << bitrate.toInt();
    for (const QVariant& height : tables.value(QStringLiteral("videoHeights")).toList())
        EXPECT_TRUE(parseExportRequest({{QStringLiteral("videoHeight"), height}}).request) << height.toInt();
    // The GIF has to be switched on, because its height and rate are judged only when it is
    // chosen; without the flag a bad entry would go unseen.
    for (const QVariant& height : tables.value(QStringLiteral("gifHeights")).toList()) {
        EXPECT_TRUE(parseExportRequest({{QStringLiteral("gif"), true}, {QStringLiteral("gifHeight"), height}}).request)
            << height.toInt();
    }
    for (const QVariant& rate : tables.value(QStringLiteral("gifFrameRates")).toList())
        EXPECT_TRUE(parseExportRequest({{QStringLiteral("gif"), true}, {QStringLiteral("gifFps"), rate}}).request)
            << rate.toInt();
    // Ties the offered audio formats, order included, to the list the first loop walked, so that
    // loop covered what the dialog shows.
    EXPECT_EQ(tables.value(QStringLiteral("formats")).toMap().value(QStringLiteral("audio")).toStringList(),
        exportFormats(ExportKind::Audio));
}

} // namespace
