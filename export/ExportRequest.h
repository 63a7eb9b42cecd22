#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <optional>

namespace tesk {

enum class VideoCodec { H264, Hevc, Other };

// How one picture output is encoded, as the options asked for it.
struct VideoEncoding {
    // Absent: the project's canvas rate.
    std::optional<double> frameRate;
    // 0 keeps the canvas height.
    qint32 height = 0;
    // kbit/s; 0 asks for constant quality.
    qint32 videoBitrate = 0;
    VideoCodec codec = VideoCodec::H264;
    // The sound beside the picture (not in a GIF).
    qint32 audioRate = 48000;
    qint32 audioBitrate = 192;
};

// How a sound-only output is encoded; which rates and bitrates fit depends on its format.
struct AudioEncoding {
    qint32 rate = 48000;
    qint32 bitrate = 192;
};

// The encoder the preferences chose, copied by the editor when an export starts, so a change
// of the preferences never reaches an export that runs.
struct EncoderChoice {
    bool hardware = false;
    // The probed encoder: "h264_nvenc", "h264_qsv", "h264_amf" or "libx264".
    QString encoder = QStringLiteral("libx264");
};

// The layer files a pre-render drew, by clip or text id. The composite, when present, is the
// whole picture with the adjustment layers applied.
struct BakedFiles {
    QHash<QString, QString> clips;
    QHash<QString, QString> texts;
    QString composite;

    bool drewLayers() const { return !clips.isEmpty() || !texts.isEmpty(); }
};

enum class ExportKind { Video, Audio, Gif, Subtitle };

// One file of a batch: its kind and format (the file suffix), in the order they are written.
struct ExportOutput {
    ExportKind kind = ExportKind::Video;
    QString format;
};

// Everything an export needs beyond the project: read once from the dialog's options, then
// carried unchanged through the pre-render and every output of a batch.
struct ExportRequest {
    // The files a batch writes; empty for a single file, whose target names the format.
    QList<ExportOutput> outputs;
    VideoEncoding video;
    // A batch's GIF: the video encoding at the GIF's own height and rate.
    VideoEncoding gif{15.0, 480};
    AudioEncoding audio;
    EncoderChoice encoder;
    // Filled by the pre-render; empty until it ran.
    BakedFiles baked;

    bool chooses(ExportKind kind) const;
};

// The dialog's option map read as typed values, defaults for missing keys, nothing judged:
// what the estimate reads while the user still chooses.
ExportRequest exportRequestOf(const QVariantMap& options);

struct ParsedExportRequest {
    std::optional<ExportRequest> request;
    // Set exactly when `request` is absent.
    QString refusal;
};

// The request of an option map, or why the export cannot honour it: "导出配置无效" for an
// encoding outside the tables, "请选择有效的导出类型和格式" for an output format outside
// its kind's list. An empty choice of outputs is no refusal here: a single file needs none.
ParsedExportRequest parseExportRequest(const QVariantMap& options);

// Why a picture encoding cannot be exported, or an empty string.
QString videoEncodingRefusal(const VideoEncoding& encoding);

// The codec arguments of a sound-only format ("wav", "mp3", "m4a", "flac"), or nothing when
// the rate or bitrate break the format's rules.
std::optional<QStringList> audioCodecArguments(const QString& format, const AudioEncoding& encoding);

// The formats a batch may write for `kind`, in the order the dialog offers them.
const QStringList& exportFormats(ExportKind kind);

// The option tables for the dialog's choices: "audioRates" and "audioBitrates" by format
// ("mp3", "wav", "flac", "m4a", "aac" for the sound of a video; bitrates further by rate),
// "frameRates", "gifFrameRates", "videoHeights", "gifHeights", "videoBitrates", and
// "formats" by kind.
QVariantMap exportOptionTables();

} // namespace tesk
