/*
 * Reads the "keys" object of a clip's settings into one track per placement property and answers
 * questions about the result. pictureKeyframes does all the reading; the two member tests look
 * only at whether tracks are empty.
 */
#include "model/settings/PictureKeyframes.h"

#include <QJsonArray>
#include <algorithm>
#include <cmath>

namespace tesk {

bool PictureKeyframes::cornersKeyed() const
{
    return !radius.isEmpty()
        || std::any_of(corners.begin(), corners.end(), [](const KeyframeTrack& own) { return !own.isEmpty(); });
}

bool PictureKeyframes::moving() const
{
    return !x.isEmpty() || !y.isEmpty() || !scaleX.isEmpty() || !scaleY.isEmpty() || !rotation.isEmpty();
}

PictureKeyframes pictureKeyframes(const QJsonObject& visual)
{
    const QJsonObject keys = visual.value(QLatin1String("keys")).toObject();
    const auto track = [&](const QString& property) { return keyframeTrack(property, keys.value(property).toArray()); };
    PictureKeyframes result;
    // Looks at the names present, so a property listed with an empty array already counts.
    result.any = !keys.isEmpty();
    result.x = track(QStringLiteral("x"));
    result.y = track(QStringLiteral("y"));
    result.scaleX = track(QStringLiteral("scaleX"));
    result.scaleY = track(QStringLiteral("scaleY"));
    result.rotation = track(QStringLiteral("rotation"));
    result.opacity = track(QStringLiteral("opacity"));
    result.radius = track(QStringLiteral("radius"));
    const QLatin1String corners[]
        = {QLatin1String("radiusTL"), QLatin1String("radiusTR"), QLatin1String("radiusBR"), QLatin1String("radiusBL")};
    for (size_t c = 0; c < 4; ++c) {
        result.corners[c] = track(corners[c]);
        // Presence decides, not the value: a corner stored as 0 is still a radius of its own.
        result.ownCorners[c] = visual.contains(corners[c]) || !result.corners[c].isEmpty();
    }
    return result;
}

double largestMagnitude(const KeyframeTrack& keys, double plain)
{
    // The plain value matters only without keys: keys of -30 and 12 give 30 even if the plain
    // value is 50.
    if (keys.isEmpty())
        return std::abs(plain);
    double largest = 0;
    for (const double value : keys.numbers)
        largest = std::max(largest, std::abs(value));
    return largest;
}

} // namespace tesk
