#pragma once

#include <QList>
#include <QString>

namespace tesk {

// One stretch of an asset's media that an export graph draws at one place on the timeline.
struct MediaPiece {
    QString assetId;
    // False for a piece that reads an input of its own whatever comes before it: a still image,
    // a reversed or a baked clip.
    bool shareable = false;
    qint64 fromMs = 0;
    qint64 toMs = 0;
    qint64 startMs = 0;
    qint64 endMs = 0;
};

// One input of an export graph and the pieces cut out of it, in timeline order.
struct SharedInput {
    QString assetId;
    bool shareable = false;
    qint64 fromMs = 0;
    qint64 toMs = 0;
    qint64 timelineEndMs = 0;
    QList<int> pieces;
};

// Farther than this past the previous piece's end in the media, a piece seeks with an input of
// its own rather than share one: decoding the skipped stretch would cost more than the seek's
// own decoding from the key frame before it.
constexpr qint64 sharedInputGapMs = 1000;

// Which input reads each piece. Pieces of one asset that follow each other both on the
// timeline and in its media share one input, so the export holds one decoder per run of an
// asset rather than one per clip: each piece is cut out of the input by time while the timeline
// passes it, so frames meant for a later piece pass the earlier pieces' cuts unseen and none
// wait in a queue. A piece behind or far ahead of the previous one in its media, or starting
// on the timeline before the previous one ends, reads an input of its own.
QList<int> shareInputs(const QList<MediaPiece>& pieces, QList<SharedInput>& inputs);

} // namespace tesk
