/*
 * Turns the dialog's option map into a typed export request, judges it, and gives the dialog the
 * tables it chooses from. exportRequestOf reads the map without judging; parseExportRequest builds
 * on it, then checks formats, picture encodings and sound, stopping at the first refusal.
 * exportOptionTables draws on the same constants and helpers as the checks, so changing an entry
 * can alter both what is offered and what is accepted.
 */
#include "export/ExportRequest.h"

#include <QStringList>
#include <algorithm>
#include <array>
#include <cmath>

namespace tesk {

namespace {

// Heights the check accepts, for video and GIF alike. Both offered lists must stay subsets of it,
// or the dialog would offer a height that videoEncodingRefusal turns down.
constexpr std::array<int, 7> videoHeights{0, 360, 480, 720, 1080, 1440, 2160};
// What the dialog offers of them for a video and for a GIF; 0 keeps the canvas height.
constexpr std::array<int, 5> offeredVideoHeights{0, 720, 1080, 1440, 2160};
constexpr std::array<int, 5> offeredGifHeights{0, 360, 480, 720, 1080};
constexpr std::array<int, 5> gifFrameRates{5, 10, 15, 24, 30};
// Every rate a sound may have; AAC stops at 96 kHz, MP3 knows three.
constexpr std::array<int, 10> audioRates{22050, 24000, 32000, 44100, 48000, 64000, 88200, 96000, 176400, 192000};
constexpr std::array<int, 8> aacRates{22050, 24000, 32000, 44100, 48000, 64000, 88200, 96000};
constexpr std::array<int, 3> mp3Rates{32000, 44100, 48000};
constexpr std::array<int, 13> audioBitrates{64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 448, 512};
// These rates and gifFrameRates are offered, not enforced: the check takes any finite rate from 1
// to 120, so 23.976 passes.
constexpr std::array<double, 8> frameRates{24, 25, 29.97, 30, 50, 59.94, 60, 120};
// Only the last entry limits a request, so it must stay the largest: 7000 passes although it is
// not listed, 200001 does not.
constexpr std::array<int, 25> videoBitrates{500, 1000, 1500, 2000, 3000, 4000, 5000, 6000, 8000, 10000, 12000, 15000,
    16000, 20000, 25000, 30000, 35000, 40000, 50000, 60000, 80000, 100000, 120000, 150000, 200000};
constexpr double minimumFrameRate = 1;
constexpr double maximumFrameRate = 120;

template <typename T, std::size_t N> bool listed(const std::array<T, N>& values, T value)
{
    return std::find(values.begin(), values.end(), value) != values.end();
}

template <typename T, std::size_t N> QVariantList variantList(const std::array<T, N>& values)
{
    QVariantList list;
    for (T value : values)
        list.append(value);
    return list;
}

// The rates a sound-only format offers; any other format name is AAC's.
QList<int> ratesOf(const QString& format)
{
    if (format == QLatin1String("mp3"))
        return {mp3Rates.begin(), mp3Rates.end()};
    if (format == QLatin1String("wav") || format == QLatin1String("flac"))
        return {audioRates.begin(), audioRates.end()};
    return {aacRates.begin(), aacRates.end()};
}

// The highest bitrate a lossy format carries at `rate`: 320 kbit/s for MP3, twelve bits a
// sample for AAC.
bool withinBitrateCeiling(const QString& format, int rate, int bitrate)
{
    if (format == QLatin1String("mp3"))
        return bitrate <= 320;
    // At 22050 Hz the ceiling is 264600 bit/s, so 256 fits and 320 does not; at 32000 Hz, 384 fits
    // exactly.
    return qint64(bitrate) * 1000 <= qint64(rate) * 12;
}

// An unknown name becomes Other, which videoEncodingRefusal refuses, so it is never quietly
// encoded as H.264.
VideoCodec codecNamed(const QString& name)
{
    if (name == QLatin1String("h264"))
        return VideoCodec::H264;
    if (name == QLatin1String("hevc"))
        return VideoCodec::Hevc;
    return VideoCodec::Other;
}

// Ties a kind to its option keys. `chosen` names the boolean option and also the kind's entry in
// the "formats" table, so renaming it changes both.
struct KindKeys {
    ExportKind kind;
    const char* chosen;
    const char* format;
    const char* defaultFormat;
};

// In the order a batch writes its outputs.
constexpr std::array<KindKeys, 4> kindKeys{{
    {ExportKind::Video, "video", "videoFormat", "mp4"},
    {ExportKind::Audio, "audio", "audioFormat", "mp3"},
    {ExportKind::Gif, "gif", "gifFormat", "gif"},
    {ExportKind::Subtitle, "subtitle", "subtitleFormat", "srt"},
}};

} // namespace

// False for every kind while `outputs` is empty, as it is for a single file.
bool ExportRequest::chooses(ExportKind kind) const
{
    return std::any_of(
        outputs.begin(), outputs.end(), [kind](const ExportOutput& output) { return output.kind == kind; });
}

ExportRequest exportRequestOf(const QVariantMap& options)
{
    ExportRequest request;
    // Walking kindKeys fixes the order of the outputs and adds each kind at most once, whatever
    // order the map holds.
    for (const KindKeys& keys : kindKeys) {
        if (options.value(QLatin1String(keys.chosen), false).toBool())
            request.outputs.append(
                {keys.kind, options.value(QLatin1String(keys.format), QLatin1String(keys.defaultFormat)).toString()});
    }
    VideoEncoding& video = request.video;
    // A value that is no number reads as 0, which no frame rate may be.
    if (options.contains(QStringLiteral("frameRate")))
        video.frameRate = options.value(QStringLiteral("frameRate")).toDouble();
    // Text that is no number reads as 0 in these fields. For height and video bitrate 0 has a
    // meaning of its own and passes the check; for the sound's rate and bitrate it is refused.
    video.height = options.value(QStringLiteral("videoHeight"), 0).toInt();
    video.videoBitrate = options.value(QStringLiteral("videoBitrate"), 0).toInt();
    video.codec = codecNamed(options.value(QStringLiteral("videoCodec"), QStringLiteral("h264")).toString());
    video.audioRate = options.value(QStringLiteral("videoAudioRate"), 48000).toInt();
    video.audioBitrate = options.value(QStringLiteral("videoAudioBitrate"), 192).toInt();
    // The copy must come after the video fields are read and before the GIF's own height and rate
    // replace the copied ones. Codec, bitrate and sound stay the video's, so a bad one there
    // refuses a GIF too.
    request.gif = video;
    request.gif.height = options.value(QStringLiteral("gifHeight"), 480).toInt();
    request.gif.frameRate = options.value(QStringLiteral("gifFps"), 15).toDouble();
    request.audio.rate = options.value(QStringLiteral("audioRate"), 48000).toInt();
    request.audio.bitrate = options.value(QStringLiteral("audioBitrate"), 192).toInt();
    return request;
}

QString videoEncodingRefusal(const VideoEncoding& encoding)
{
    // An absent rate is judged as the minimum and so passes; the canvas rate itself is not
    // examined here.
    const double rate = encoding.frameRate.value_or(minimumFrameRate);
    // NaN compares false with both bounds, so only isfinite stops it. The sound is judged by the
    // AAC rules of "m4a": 22050 Hz with 320 kbit/s is refused.
    if (!std::isfinite(rate) || rate < minimumFrameRate || rate > maximumFrameRate
        || !listed(videoHeights, int(encoding.height)) || encoding.videoBitrate < 0
        || encoding.videoBitrate > videoBitrates.back() || encoding.codec == VideoCodec::Other
        || !audioCodecArguments(QStringLiteral("m4a"), {encoding.audioRate, encoding.audioBitrate}))
        return QStringLiteral("导出配置无效");
    return {};
}

// A format other than "wav", "flac" and "mp3" is treated as AAC, so callers must check the name
// first. The rate is checked but does not appear in the arguments.
std::optional<QStringList> audioCodecArguments(const QString& format, const AudioEncoding& encoding)
{
    const int rate = encoding.rate;
    const int bitrate = encoding.bitrate;
    // The bitrate must be a table entry even for WAV and FLAC, whose arguments do not carry it.
    if (!ratesOf(format).contains(rate) || !listed(audioBitrates, bitrate))
        return std::nullopt;
    const QString kbits = QString::number(bitrate) + QLatin1Char('k');
    if (format == QLatin1String("wav"))
        return QStringList{QStringLiteral("-c:a"), QStringLiteral("pcm_s16le")};
    if (format == QLatin1String("flac"))
        return QStringList{QStringLiteral("-c:a"), QStringLiteral("flac")};
    // Stands after the WAV and FLAC returns because the helper would measure those formats by
    // AAC's ceiling.
    if (!withinBitrateCeiling(format, rate, bitrate))
        return std::nullopt;
    if (format == QLatin1String("mp3"))
        return QStringList{QStringLiteral("-c:a"), QStringLiteral("libmp3lame"), QStringLiteral("-b:a"), kbits};
    return QStringList{QStringLiteral("-c:a"), QStringLiteral("aac"), QStringLiteral("-b:a"), kbits};
}

// The lists are built once and live until the program ends, so the returned reference stays valid.
const QStringList& exportFormats(ExportKind kind)
{
    static const QStringList video{QStringLiteral("mp4"), QStringLiteral("mov"), QStringLiteral("mkv")};
    static const QStringList audio{
        QStringLiteral("mp3"), QStringLiteral("wav"), QStringLiteral("m4a"), QStringLiteral("flac")};
    static const QStringList gif{QStringLiteral("gif")};
    static const QStringList subtitle{QStringLiteral("srt"), QStringLiteral("ass"), QStringLiteral("vtt")};
    switch (kind) {
    case ExportKind::Video:
        return video;
    case ExportKind::Audio:
        return audio;
    case ExportKind::Gif:
        return gif;
    case ExportKind::Subtitle:
        break;
    }
    return subtitle;
}

ParsedExportRequest parseExportRequest(const QVariantMap& options)
{
    ExportRequest request = exportRequestOf(options);
    const auto refuse = [](const QString& refusal) { return ParsedExportRequest{std::nullopt, refusal}; };
    // Formats come first: a wrong one gets its own message, and the sound check below then sees
    // only names from exportFormats.
    for (const ExportOutput& output : std::as_const(request.outputs)) {
        if (!exportFormats(output.kind).contains(output.format))
            return refuse(QStringLiteral("请选择有效的导出类型和格式"));
    }
    // With no outputs the video encoding is still judged, while the GIF and sound settings are
    // not. A batch without video skips this check, so a bad video height cannot block an audio
    // export.
    const bool single = request.outputs.isEmpty();
    if (single || request.chooses(ExportKind::Video)) {
        if (const QString refusal = videoEncodingRefusal(request.video); !refusal.isEmpty())
            return refuse(refusal);
    }
    if (request.chooses(ExportKind::Gif)) {
        if (const QString refusal = videoEncodingRefusal(request.gif); !refusal.isEmpty())
            return refuse(refusal);
    }
    for (const ExportOutput& output : std::as_const(request.outputs)) {
        if (output.kind == ExportKind::Audio && !audioCodecArguments(output.format, request.audio))
            return refuse(QStringLiteral("导出配置无效"));
    }
    return {std::move(request), {}};
}

QVariantMap exportOptionTables()
{
    QVariantMap rates;
    QVariantMap bitrates;
    // "m4a" and "aac" get identical tables, since both helpers treat them alike.
    for (const char* name : {"mp3", "wav", "flac", "m4a", "aac"}) {
        const QString format = QLatin1String(name);
        QVariantList offered;
        QVariantMap byRate;
        for (int rate : ratesOf(format))
            offered.append(rate);
        // Every rate, so a format answers also for a rate it does not offer.
        for (int rate : audioRates) {
            // Keeps the ascending order of audioBitrates; for "aac" at 22050 Hz the list ends at
            // 256.
            QVariantList fitting;
            for (int bitrate : audioBitrates) {
                if (withinBitrateCeiling(format, rate, bitrate))
                    fitting.append(bitrate);
            }
            // Map keys are strings, so a lookup needs the rate as decimal text, such as "48000".
            byRate.insert(QString::number(rate), fitting);
        }
        rates.insert(format, offered);
        bitrates.insert(format, byRate);
    }
    QVariantMap formats;
    for (const KindKeys& keys : kindKeys) {
        QVariantList list;
        for (const QString& format : exportFormats(keys.kind))
            list.append(format);
        formats.insert(QLatin1String(keys.chosen), list);
    }
    return {{QStringLiteral("audioRates"), rates}, {QStringLiteral("audioBitrates"), bitrates},
        {QStringLiteral("frameRates"), variantList(frameRates)},
        {QStringLiteral("gifFrameRates"), variantList(gifFrameRates)},
        {QStringLiteral("videoHeights"), variantList(offeredVideoHeights)},
        {QStringLiteral("gifHeights"), variantList(offeredGifHeights)},
        {QStringLiteral("videoBitrates"), variantList(videoBitrates)}, {QStringLiteral("formats"), formats}};
}

} // namespace tesk
