#pragma once

#include "model/Project.h"

#include <QCache>
#include <QHash>
#include <QImage>
#include <QJsonObject>
#include <QList>
#include <QMutex>
#include <QPointF>
#include <QSet>
#include <QSizeF>
#include <QString>
#include <QThreadPool>
#include <QTransform>
#include <QVariantMap>
#include <QWaitCondition>
#include <functional>
#include <optional>

namespace tesk {

// Where a clip's picture lies on the canvas at one time. Box coordinates run from (0, 0) at the
// picture's top-left corner to `box`; `toCanvas` carries them to canvas pixels (from the canvas's
// top-left corner), deformation included.
struct LayerPlacement {
    QSizeF box;
    QTransform toCanvas;
    // The transform evaluated at the time, on the canvas's own size.
    ClipTransform evaluated;
};

// The placement of clip `index` at timeline time `time`, evaluated on the project's canvas; none
// when the clip has no asset or its deformation cannot be projected.
std::optional<LayerPlacement> layerPlacement(const Project& project, int index, qint64 time);

// What a click may hit beyond the project: the pictures the monitor already prepared and the
// frames of code animations. Both answer null when they hold nothing.
struct PickPictures {
    // The monitor's processed picture of a layer, by clip id + "|" + asset path.
    std::function<const QImage*(const QString& key)> prepared;
    std::function<QImage(const QString& clipId)> codeAnimationFrame;
};

// The small pictures of still images that a click tests, read on worker threads as soon as the
// stills enter the project, so that a click only looks them up. Keeps at most 16 MiB, by asset
// path. A click that needs a still whose read has not ended gets the same picture all the same:
// it waits for a read in progress, and reads a still that is only queued itself.
class StillPictures {
public:
    // Reads the picture of one still; runs on a worker thread or on the thread asking.
    using Reader = std::function<QImage(const QString& path)>;

    // The longest side of a still as a click tests it.
    static constexpr int kBox = 384;

    explicit StillPictures(Reader reader = readStill, int threads = 2);
    // Drops the queued reads and waits for those in progress.
    ~StillPictures();
    StillPictures(const StillPictures&) = delete;
    StillPictures& operator=(const StillPictures&) = delete;

    // Queues a read of every path not yet kept, queued or being read.
    void prepare(const QStringList& paths);
    // The picture of `path`: the kept one, else the one being read once its read ends, else read
    // now. Null when the file cannot be read.
    QImage picture(const QString& path);
    // Waits until no read is queued or in progress.
    void waitForReads();
    // The pictures kept so far, reads that ended included.
    const QCache<QString, QImage>& kept();

    // The still at `path` within kBox, its orientation applied, read only when
    // `platform::regularLocalFile` accepts it; null when it cannot be read.
    static QImage readStill(const QString& path);

private:
    void keep(const QString& path, const QImage& picture);
    // Moves the pictures the workers finished into the cache; called on the owner's thread.
    void takeFinished();
    void readQueued(const QString& path);

    Reader m_reader;
    // Costs in KiB.
    QCache<QString, QImage> m_kept{16384};
    // Shared with the workers; the mutex is held only to look or copy.
    QMutex m_mutex;
    QWaitCondition m_ended;
    QSet<QString> m_queued;
    QSet<QString> m_reading;
    QHash<QString, QImage> m_finished;
    QThreadPool m_pool;
};

// Click selection on the canvas: the clips whose picture is opaque under a point, looking
// through transparent parts of the layers above. Keeps the small still pictures (see
// StillPictures) and the placements of the last project and time it was asked about.
class PlayerPicker {
public:
    // Still pictures are read within this box, video layers stand in as white within kVideoBox.
    static constexpr int kStillBox = StillPictures::kBox;
    static constexpr int kVideoBox = 256;
    // A pixel is part of the picture when its alpha is above this.
    static constexpr int kAlphaThreshold = 15;

    explicit PlayerPicker(StillPictures::Reader reader = StillPictures::readStill);

    // The clip indices hit at canvas point `point` at `time`, topmost first. With `firstOnly`
    // the search ends at the first hit. Non-finite points hit nothing.
    QList<int> hits(const Project& project, qint64 time, QPointF point, const PickPictures& pictures, bool firstOnly);

    // Starts reading the pictures of the project's stills that are not kept yet; cheap when the
    // project's assets did not change since the last call.
    void prepareStills(const Project& project);
    // Waits until the reads started by prepareStills ended.
    void waitForStills() { m_stills.waitForReads(); }

    // The still picture of `path` as a click tests it: kept, else read within kStillBox with
    // its orientation applied and kept. Null when the file cannot be read.
    QImage stillPicture(const QString& path) { return m_stills.picture(path); }
    const QCache<QString, QImage>& stills() { return m_stills.kept(); }

private:
    // One clip a click can hit at the prepared time, in hit-test order.
    struct Row {
        int clip = 0;
        QString clipId;
        QString assetPath;
        QSizeF box;
        QSize assetSize;
        // Canvas pixels to box coordinates.
        QTransform fromCanvas;
        bool stillImage = false;
        bool codeAnimation = false;
        // The clip's per-pixel work can hide parts of its picture.
        bool matte = false;
        // The clip's settings at the time, for that work; empty unless `matte`.
        QJsonObject settings;
    };

    bool samePreparation(const Project& project, qint64 time) const;
    void prepare(const Project& project, qint64 time);
    bool opaqueAt(const Row& row, QPointF boxPoint, const PickPictures& pictures);

    StillPictures m_stills;
    // The assets whose stills were last handed to m_stills.
    QList<Asset> m_preparedAssets;
    // The parts of the project the rows were made from, and the time.
    Project m_source;
    qint64 m_time = -1;
    bool m_prepared = false;
    QList<Row> m_rows;
};

// The clip a click selects among `hits` (topmost first): the first hit, or, when cycling while
// exactly one clip is selected and it is among the hits, the hit after it (wrapping around).
int chosenHit(const QList<int>& hits, const QList<int>& selectedClips, bool cycle);

// The gizmo's description of the first selected clip at `time`: {index, width, height,
// transform, start, end}; empty when that clip does not show there (no asset, a filter layer,
// disabled, on a hidden lane, or not covering the time). A locked lane still shows its box.
QVariantMap playerSelectionOf(const Project& project, const QList<int>& selectedClips, qint64 time);

} // namespace tesk
