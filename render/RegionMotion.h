#pragma once

#include <QImage>
#include <QList>
#include <QPointF>
#include <QSize>
#include <QtGlobal>

#include <memory>

namespace tesk {

// Follows one region of a picture through a sequence of 8-bit grey frames of one size. The
// region's motion is one similarity (uniform scale, rotation, translation) from the reference
// frame to the current one, estimated from up to 96 corner features followed by pyramidal
// Lucas–Kanade flow with a forward–backward check, a deterministic consensus over feature pairs
// and a least-squares refit. When too few features agree, a search over translations scored by
// the reference region's grey values takes over. Returned positions add a smooth local
// correction from the agreeing features to the similarity.
//
// Pure computation: one thread at a time per instance, instances share nothing.
class RegionMotion {
public:
    // `gray` holds size.width × size.height bytes, rows back to back. `mask` has the same size,
    // one byte per pixel; bytes of 128 or more mark the region. A mask without region pixels
    // gives a tracker that returns the points it is given.
    RegionMotion(const uchar* gray, QSize size, const QImage& mask);
    ~RegionMotion();
    RegionMotion(const RegionMotion&) = delete;
    RegionMotion& operator=(const RegionMotion&) = delete;

    // Takes the next frame of the run (same size and layout as the reference frame) and answers
    // where the given reference-frame positions lie in it, one per point, in order. When tracking
    // fails the previous motion stays.
    QList<QPointF> advance(const uchar* gray, const QList<QPointF>& points);

    // Makes the reference frame the current one again, to follow another run from it (the other
    // direction of time, say).
    void reset();

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace tesk
