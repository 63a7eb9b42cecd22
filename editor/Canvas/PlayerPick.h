#pragma once

#include "model/Project.h"

#include <QCache>
#include <QImage>
#include <QJsonObject>
#include <QList>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QTransform>
#include <QVariantMap>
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

// Click selection on the canvas: the clips whose picture is opaque under a point, looking
// through transparent parts of the layers above. Keeps the small still pictures it read (16 MiB,
// by asset path) and the placements of the last project and time it was asked about.
class PlayerPicker {
public:
    // Still pictures are read within this box, video layers stand in as white within kVideoBox.
    static constexpr int kStillBox = 384;
    static constexpr int kVideoBox = 256;
    // A pixel is part of the picture when its alpha is above this.
    static constexpr int kAlphaThreshold = 15;

    // The clip indices hit at canvas point `point` at `time`, topmost first. With `firstOnly`
    // the search ends at the first hit. Non-finite points hit nothing.
    QList<int> hits(const Project& project, qint64 time, QPointF point, const PickPictures& pictures, bool firstOnly);

    // The still picture of `path` as a click tests it: cached, else read within kStillBox with
    // its orientation applied and kept. Null when the file cannot be read.
    QImage stillPicture(const QString& path);
    const QCache<QString, QImage>& stills() const { return m_stills; }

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

    // Costs in KiB.
    QCache<QString, QImage> m_stills{16384};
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
