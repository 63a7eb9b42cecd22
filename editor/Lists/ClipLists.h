#pragma once

#include "editor/Lists/ListedAssets.h"
#include "model/Project.h"

#include <QHash>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantList>
#include <QVariantMap>
#include <functional>
#include <optional>

namespace tesk {

// The name the interface shows for an asset: the string `name` of its library entry (even an
// empty one), else the file name of its path; empty without an asset.
QString assetDisplayName(const Project& project, const Asset* asset);

// Marker offsets inside the visible part [inMs, outMs): ascending for a stored ascending list,
// forward or reversed.
QVariantList markerOffsets(const QList<qint64>& markers, qint64 inMs, qint64 outMs, bool reversed);

// Keyframe times (ms) of clip `index`, as the canvas tools give them.
using ClipKeyframeTimes = std::function<QVariantList(int index)>;

// What a list row shows of a clip's asset.
struct ClipAssetFacts {
    bool present = false;
    QString name;
    QUrl source;
    bool missing = false;
    bool virtualCompound = false;
    bool hasAudio = false;
    qint64 durationMs = 0;
    // The marks of the effects rendered into the media (stabilised, motion-blurred), in source form.
    QStringList effectMarks;
    bool operator==(const ClipAssetFacts&) const = default;
};

// The facts of one asset with what they were made from, so a later build can keep them.
struct KnownClipAsset {
    std::optional<Asset> asset;
    QJsonObject entry;
    bool regularFile = false;
    ClipAssetFacts facts;
};
using KnownClipAssets = QHash<QString, KnownClipAsset>;

// The facts of each asset a build meets, gathered once: its file is examined once per build,
// however many clips use it, or not at all when the listed assets of the refresh are given. Facts
// an earlier build made from the same asset, library entry and file are kept as they are; when
// `earlierListed` holds what the earlier build's listed assets were made from and they are the
// same as `listed`'s, its facts are taken without comparing anything.
class ClipAssetFactsCache {
public:
    explicit ClipAssetFactsCache(const Project& project, const ListedAssets* listed = nullptr,
        const KnownClipAssets* earlier = nullptr, const ListedInputs* earlierListed = nullptr);
    const ClipAssetFacts& of(const QString& assetId);
    const KnownClipAssets& known() const { return m_known; }

private:
    const Project& m_project;
    const ListedAssets* m_listed;
    const KnownClipAssets* m_earlier;
    KnownClipAssets m_known;
};

// The map of 24 keys of one clip starting at `start`.
QVariantMap clipMap(const Clip& clip, qint64 start, const ClipAssetFacts& asset, const QVariantList& keyframes);

// One map of 24 keys per clip of the main track and the video lanes, in list order.
QVariantList clipMaps(const Project& project, const ClipKeyframeTimes& keyframes);

// The map of 18 keys of one music clip.
QVariantMap musicClipMap(const MusicClip& clip, const ClipAssetFacts& asset);

// One map of 18 keys per music clip, in list order.
QVariantList musicClipMaps(const Project& project);

} // namespace tesk
