/*
 * Holds the rules for canvas, timeline, option and track-flag edits as plain functions over a
 * Project, without signals or editor state. projectOptionValue turns a raw value into the JSON
 * that applyProjectOption then stores. configureTimelineCopy returns a changed copy, while
 * applyProjectOption and toggleTrackFlag change the project they are given, so a caller that may
 * still refuse the edit passes a copy. Options and timeline labels live in one settings document
 * that is read whole, changed and stored back.
 */
#include "editor/Project/ProjectEdits.h"

#include "editor/Project/ProjectSettings.h"

#include <QJsonObject>
#include <QStringList>
#include <cmath>
#include <utility>

namespace tesk {

namespace {

bool evenSize(int size)
{
    // 1920 passes, 1081 fails as odd and 8194 as too large; zero and negative sizes fail the first
    // test.
    return size >= 2 && size <= 8192 && size % 2 == 0;
}

// Halves away from zero.
int roundedHalf(double value)
{
    return int(std::round(value));
}

const QStringList& colorSpaces()
{
    static const QStringList names{QStringLiteral("Rec.709 SDR"), QStringLiteral("Rec.2020 SDR"),
        QStringLiteral("Rec.2100 HLG"), QStringLiteral("Rec.2100 PQ")};
    return names;
}

// Clears solo on the lanes of one kind, apart from `except`. Lanes count from 0, so -1 spares
// none.
void clearSolo(Project& project, bool audio, int except)
{
    const int lanes = audio ? project.audioLaneCount : project.videoLaneCount;
    for (int lane = 0; lane < lanes; ++lane) {
        if (lane == except)
            continue;
        // Lanes without an entry are not soloed; leave them without one.
        if (lane == 0 || (audio ? project.audioLaneStates : project.videoLaneStates).contains(lane))
            project.track(audio, lane).solo = false;
    }
}

} // namespace

CanvasRefusal canvasRefusal(int width, int height, double fps)
{
    // Size comes first: when size and rate are both wrong, the size is reported.
    if (!evenSize(width) || !evenSize(height))
        return CanvasRefusal::Size;
    // Written as !(fps > 0) so that NaN, for which each comparison is false, is refused as well.
    if (!(fps > 0) || fps > 1000)
        return CanvasRefusal::FrameRate;
    return CanvasRefusal::None;
}

double fitRatio(const Project& project, QSize previewMedia)
{
    if (previewMedia.width() > 0 && previewMedia.height() > 0)
        return double(previewMedia.width()) / previewMedia.height();
    if (!project.assets.isEmpty() && project.assets.first().height > 0)
        return double(project.assets.first().width) / project.assets.first().height;
    return double(project.canvasWidth) / project.canvasHeight;
}

TimelineConfiguration configureTimelineCopy(const Project& project, const QVariantMap& options, double fit)
{
    Project copy = project;
    QJsonObject document = projectSettingsDocument(copy);
    QJsonObject timelines = document.value(QStringLiteral("timelines")).toObject();
    QJsonObject entry = timelines.value(copy.timelineId).toObject();
    const bool hasLabel = options.contains(QStringLiteral("ratioLabel"));
    const QString label = options.value(QStringLiteral("ratioLabel")).toString();

    // The ratio is applied before width and height, so explicit sizes in the same options win over
    // it.
    if (options.contains(QStringLiteral("ratio"))) {
        double ratio = options.value(QStringLiteral("ratio")).toDouble();
        // A value that does not convert to a number also reads as 0 and so means "fit".
        if (ratio == 0)
            ratio = fit;
        // Neither project nor error is set, which the caller treats as a refusal without a
        // message.
        if (!std::isfinite(ratio) || ratio <= 0)
            return {};
        // The long side stays; the short side follows the ratio, rounded to an even number.
        const double longSide = std::max(copy.canvasWidth, copy.canvasHeight);
        // Despite its name this is the whole long side, rounded to an even number: 1920 stays
        // 1920, 1921 gives 2 * 961 = 1922. With a 1920 × 1080 canvas, ratio 0.5625 gives a width
        // of 2 * round(540) = 1080 and a height of 1920.
        const int half = 2 * roundedHalf(longSide / 2);
        if (ratio >= 1) {
            copy.canvasWidth = std::max(2, half);
            // The maximum keeps a very wide ratio from rounding the short side to 0.
            copy.canvasHeight = std::max(2, 2 * roundedHalf(longSide / (2 * ratio)));
        } else {
            copy.canvasWidth = std::max(2, 2 * roundedHalf(ratio * longSide / 2));
            copy.canvasHeight = std::max(2, half);
        }
        entry.insert(QStringLiteral("ratioLabel"), hasLabel ? label : QStringLiteral("自定义"));
    }
    const bool sized = options.contains(QStringLiteral("width")) || options.contains(QStringLiteral("height"));
    if (options.contains(QStringLiteral("width")))
        copy.canvasWidth = options.value(QStringLiteral("width")).toInt();
    if (options.contains(QStringLiteral("height")))
        copy.canvasHeight = options.value(QStringLiteral("height")).toInt();
    // Typed sizes no longer follow a named ratio, so the label becomes the custom one unless the
    // options bring their own.
    if (sized && !hasLabel)
        entry.insert(QStringLiteral("ratioLabel"), QStringLiteral("自定义"));
    if (options.contains(QStringLiteral("frameRate")))
        copy.canvasFrameRate = options.value(QStringLiteral("frameRate")).toDouble();
    if (options.contains(QStringLiteral("resolutionMode"))) {
        const QString mode = options.value(QStringLiteral("resolutionMode")).toString();
        // An unknown mode refuses the whole request; the ratio and sizes already set on the copy
        // are dropped with it.
        if (mode != QLatin1String("auto") && mode != QLatin1String("custom"))
            return {};
        entry.insert(QStringLiteral("resolutionMode"), mode);
    }
    // Outside the ratio branch, so a label can be changed alone, without touching the canvas.
    if (hasLabel)
        entry.insert(QStringLiteral("ratioLabel"), label);

    const double fps = copy.canvasFrameRate;
    // Tests the final values, whichever option set them, and is narrower than canvasRefusal on the
    // rate: 1 to 120 here, so 144 passes there and fails here.
    if (!evenSize(copy.canvasWidth) || !evenSize(copy.canvasHeight) || !std::isfinite(fps) || fps < 1 || fps > 120)
        return {std::nullopt, QStringLiteral("宽高须为 2–8192 的偶数，帧率不能超过 120。")};

    // `entry` and `timelines` are detached JSON copies, so each must be put back into its parent,
    // innermost first, or the changes are lost.
    timelines.insert(copy.timelineId, entry);
    document.insert(QStringLiteral("timelines"), timelines);
    storeProjectSettingsDocument(copy, document);
    return {std::move(copy), QString()};
}

std::optional<QJsonValue> projectOptionValue(const QString& key, const QVariant& value)
{
    if (key == QLatin1String("colorSpace")) {
        const QString name = value.toString();
        // Names are compared exactly, including case and spaces.
        if (!colorSpaces().contains(name))
            return std::nullopt;
        return QJsonValue(name);
    }
    if (key == QLatin1String("importMode")) {
        const QString mode = value.toString();
        if (mode != QLatin1String("reference") && mode != QLatin1String("copy"))
            return std::nullopt;
        return QJsonValue(mode);
    }
    // The conversion always yields a bool, so these two keys have no refused value.
    if (key == QLatin1String("floatPipeline") || key == QLatin1String("freeLayers"))
        return QJsonValue(value.toBool());
    return std::nullopt;
}

bool applyProjectOption(Project& project, const QString& key, const QJsonValue& setting)
{
    QJsonObject document = projectSettingsDocument(project);
    // A key not stored yet reads as undefined and differs from each accepted value, so storing a
    // default for the first time, such as freeLayers true, still counts as a change.
    if (document.value(key) == setting)
        return false;
    document.insert(key, setting);
    storeProjectSettingsDocument(project, document);
    if (key == QLatin1String("freeLayers") && !setting.toBool())
        project.trackOrder = project.orderedTracks();
    return true;
}

bool toggleTrackFlag(Project& project, bool audio, const QString& control, int lane)
{
    static const QStringList controls{
        QStringLiteral("locked"), QStringLiteral("visible"), QStringLiteral("muted"), QStringLiteral("solo")};
    // The refusals come before the first write, which is what keeps the project unchanged when the
    // result is false.
    if (!controls.contains(control) || lane < 0)
        return false;
    if (audio) {
        // Audio tracks have no visibility control.
        if (control == QLatin1String("visible") || lane >= project.audioLaneCount)
            return false;
    } else {
        if (lane >= project.videoLaneCount)
            return false;
        if (control == QLatin1String("muted") || control == QLatin1String("solo")) {
            // A filter lane carries no sound of its own; a hidden lane is silent already.
            for (const Clip& clip : project.clips) {
                if (clip.lane == lane && clip.trackKind() == QLatin1String("filter"))
                    return false;
            }
            // std::as_const selects the read-only access to the track, since this path may still
            // refuse and must not alter the project.
            if (!std::as_const(project).track(false, lane).visible)
                return false;
        }
    }
    TrackState& state = project.track(audio, lane);
    // `control` was checked against the list above, so the last branch can only mean "solo".
    bool* flag = control == QLatin1String("locked") ? &state.locked
        : control == QLatin1String("visible")       ? &state.visible
        : control == QLatin1String("muted")         ? &state.muted
                                                    : &state.solo;
    *flag = !*flag;
    // Only switching solo on clears the others. Soloing video lane 2 clears the other video lanes
    // and, through -1, the audio lanes; switching it off leaves the rest alone.
    if (control == QLatin1String("solo") && state.solo) {
        clearSolo(project, false, audio ? -1 : lane);
        clearSolo(project, true, audio ? lane : -1);
    }
    return true;
}

} // namespace tesk
