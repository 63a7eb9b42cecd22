/*
 * Reads and edits a text clip's tracking options and finds the video clip to track under a canvas
 * point. The options lie in two places: a "tracking" object in the clip's subtitle document, and
 * the enabled flag and track data in its transform's visual document. textTrackingOptions() merges
 * both over the defaults, while setTextTrackingIn() checks and writes them and drops track data
 * that no longer fits. trackedVideoClip() inverts the same mapping the tracking run uses, so both
 * agree on where the picture lies.
 */
#include "editor/Text/TextTrackingOptions.h"

#include "editor/Text/TextTracking.h"

#include <QJsonObject>
#include <QMetaType>

#include <algorithm>
#include <cmath>

namespace tesk {

namespace {

const QString kTracking = QStringLiteral("tracking");
const QString kTrackData = QStringLiteral("textTrackData");
const QString kEnabled = QStringLiteral("textTrackingEnabled");

QVariantMap defaultRect()
{
    // A region of 30 % centred on the canvas: 0.35 + 0.3 + 0.35 = 1.
    return {{QStringLiteral("x"), 0.35}, {QStringLiteral("y"), 0.35}, {QStringLiteral("width"), 0.3},
        {QStringLiteral("height"), 0.3}};
}

const TextClip* textClip(const Project& project, const QString& id)
{
    const auto found = std::find_if(
        project.texts.cbegin(), project.texts.cend(), [&id](const TextClip& clip) { return clip.id == id; });
    return found == project.texts.cend() ? nullptr : &*found;
}

bool holdsBool(const QVariant& value)
{
    // Only a real bool passes; QVariant would otherwise convert numbers and strings without
    // complaint.
    return value.typeId() == QMetaType::Bool;
}

// A region inside the canvas, at least 1 % of each side.
bool validRect(const QVariantMap& rect)
{
    // A missing side reads as -1 and fails the checks below.
    const double x = rect.value(QStringLiteral("x"), -1).toDouble();
    const double y = rect.value(QStringLiteral("y"), -1).toDouble();
    const double width = rect.value(QStringLiteral("width"), -1).toDouble();
    const double height = rect.value(QStringLiteral("height"), -1).toDouble();
    // One NaN or infinity makes the whole sum non-finite, so a single test covers all four. The
    // slack of 0.001 absorbs rounding: 0.7005 + 0.3 passes, 0.71 + 0.3 does not.
    return std::isfinite(x + y + width + height) && x >= 0 && y >= 0 && width >= 0.01 && height >= 0.01
        && x + width <= 1.001 && y + height <= 1.001;
}

} // namespace

QVariantMap textTrackingOptions(const Project& project, const QStringList& selectedTextIds, bool editorBusy)
{
    QVariantMap view{{QStringLiteral("enabled"), false}, {QStringLiteral("mode"), 0}, {QStringLiteral("direction"), 0},
        {QStringLiteral("scale"), false}, {QStringLiteral("distance"), false}, {QStringLiteral("rect"), defaultRect()},
        {QStringLiteral("available"), false}};
    if (selectedTextIds.size() != 1)
        return view;
    const TextClip* clip = textClip(project, selectedTextIds.first());
    if (!clip)
        return view;
    const QVariantMap stored = clip->subtitle.value(kTracking).toObject().toVariantMap();
    for (auto it = stored.cbegin(); it != stored.cend(); ++it)
        view.insert(it.key(), it.value());
    // Set after the merge, so stored keys of the same names cannot override the real state.
    view.insert(QStringLiteral("enabled"), clip->transform.visual.value(kEnabled).toBool(false));
    view.insert(QStringLiteral("available"), !editorBusy && !project.textLaneLocked(clip->lane));
    return view;
}

bool setTextTrackingIn(Project& project, const QString& id, const QVariantMap& values)
{
    const auto found = std::find_if(
        project.texts.begin(), project.texts.end(), [&id](const TextClip& clip) { return clip.id == id; });
    if (found == project.texts.end() || project.textLaneLocked(found->lane))
        return false;
    TextClip& clip = *found;
    QJsonObject& visual = clip.transform.visual;
    // The reset runs before the loop, so values passed along with it are written onto the cleared
    // options. The enabled flag is left as it was.
    if (values.value(QStringLiteral("reset")).toBool()) {
        visual.remove(kTrackData);
        clip.subtitle.remove(kTracking);
    }
    QJsonObject tracking = clip.subtitle.value(kTracking).toObject();
    // Values are applied as they are read, so a rejected one can leave earlier ones written; this
    // is why the caller drops the project copy on false. The map runs in key order: "distance"
    // comes before "rect" and "scale" after it.
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const QString& key = it.key();
        const QVariant& value = it.value();
        if (key == QLatin1String("enabled")) {
            if (!holdsBool(value))
                return false;
            visual.insert(kEnabled, value.toBool());
        } else if (key == QLatin1String("reset")) {
            // Already handled above; the branch keeps the key from being rejected as unknown.
            continue;
        } else if (key == QLatin1String("mode") || key == QLatin1String("direction")) {
            bool ok = false;
            const int number = value.toInt(&ok);
            // Mode takes 0 or 1, direction 0 to 2 as in tracking::Direction.
            if (!ok || number < 0 || number > (key == QLatin1String("mode") ? 1 : 2))
                return false;
            tracking.insert(key, number);
            if (key == QLatin1String("mode") && number == 0)
                visual.remove(kTrackData);
        } else if (key == QLatin1String("scale") || key == QLatin1String("distance")) {
            if (!holdsBool(value))
                return false;
            tracking.insert(key, value.toBool());
            QJsonObject data = visual.value(kTrackData).toObject();
            // Existing track data gets the new switch as well, so it stays in step with the
            // options. Empty data is left alone, or an object without samples would appear.
            if (!data.isEmpty()) {
                data.insert(key, value.toBool());
                visual.insert(kTrackData, data);
            }
        } else if (key == QLatin1String("rect")) {
            const QVariantMap rect = value.toMap();
            if (!validRect(rect))
                return false;
            tracking.insert(key, QJsonObject::fromVariantMap(rect));
            // The samples belong to the old region, so they go with it.
            visual.remove(kTrackData);
        } else {
            return false;
        }
    }
    // A reset without new options leaves no empty object behind.
    if (tracking.isEmpty())
        clip.subtitle.remove(kTracking);
    else
        clip.subtitle.insert(kTracking, tracking);
    return true;
}

// A missing rectangle or side reads as 0.
QRectF textTrackingRect(const QVariantMap& options)
{
    const QVariantMap rect = options.value(QStringLiteral("rect")).toMap();
    return {rect.value(QStringLiteral("x")).toDouble(), rect.value(QStringLiteral("y")).toDouble(),
        rect.value(QStringLiteral("width")).toDouble(), rect.value(QStringLiteral("height")).toDouble()};
}

int trackedVideoClip(const Project& project, qint64 time, const QPointF& centre)
{
    int best = -1;
    for (int i = 0; i < project.clips.size(); ++i) {
        const Clip& clip = project.clips.at(i);
        const Asset* asset = project.asset(clip.assetId);
        if (!asset || asset->stillImage || asset->audioOnly || project.virtualAsset(clip.assetId) || !clip.enabled
            || !project.track(false, clip.lane).visible)
            continue;
        const qint64 start = project.startOf(i);
        // The end is exclusive: a clip of 2000 ms at 1000 covers 1000 to 2999, so of two adjoining
        // clips only the later one matches at the cut.
        if (time < start || time >= start + clip.outMs - clip.inMs)
            continue;
        bool invertible = false;
        const QTransform back = tracking::mapping(*asset, clip, time - start, project.canvasWidth, project.canvasHeight)
                                    .inverted(&invertible);
        // The point is tested in source pixels, which handles rotated, scaled and mirrored clips
        // alike.
        if (!invertible || !QRectF(0, 0, asset->width, asset->height).contains(back.map(centre)))
            continue;
        // The strict comparison keeps the earlier clip on equal lanes: candidates on lanes 2, 1
        // and 1 give the second.
        if (best < 0 || clip.lane < project.clips.at(best).lane)
            best = i;
    }
    return best;
}

} // namespace tesk
