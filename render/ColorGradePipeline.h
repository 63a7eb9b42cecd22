#pragma once

// The grade pipeline's inner pieces, shared by the grade's sources and their tests only: the
// bounded cube caches, the cache key, the LUT and cube builders and the grade mask.

#include "render/ColorGrade.h"
#include "render/ColorGradeCube.h"
#include "render/ColorStatistics.h"
#include "render/MaskShapes.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QMutex>
#include <QString>
#include <QVector3D>
#include <memory>

namespace tesk {
struct RenderCaches;
}

namespace tesk::grade {

// Cubes by key, most recently used first, at most as many as each publish allows. The mutex is
// held only while the list is searched or edited, never while a cube is built; a cube in the
// list is immutable and its users hold their own pointer, so an entry may leave while in use.
struct CubeCache {
    struct Entry {
        QByteArray key;
        std::shared_ptr<const Cube> cube;
    };
    QMutex mutex;
    QList<Entry> entries;
};

// The cube cached for `key` (moved to the front), or null.
std::shared_ptr<const Cube> cachedCube(CubeCache& cache, const QByteArray& key);

// Caches `cube` for `key` unless a cube is cached for it already, which then wins and is the
// answer; the least recently used entries leave past `capacity`.
std::shared_ptr<const Cube> publishCube(
    CubeCache& cache, const QByteArray& key, std::shared_ptr<const Cube> cube, int capacity);

// The key of a grade cube: the bytes of exactly the look's fields that shape the cube (the
// sections switched on, without the pixel pass's amounts, the mask and the beat of styles that act
// on pixels), the picture's statistics where the look reads them, then `lutKey`. Two looks share a
// key exactly when they give one cube, so a key is compared whole, never by a digest.
QByteArray cubeKey(const GradeLook& look, const ColorStatistics& statistics, const QByteArray& lutKey);

// The LUT's path, size and modification time: an edited or replaced file gets a new key.
QByteArray lutFileKey(const QString& path);

// The clip's LUT, read once per key into the caches; a file that cannot be read is cached as no LUT.
std::shared_ptr<const Cube> lutCube(RenderCaches& caches, const QString& path, const QByteArray& key);

// The 33-point cube of the look over `lut`, with the picture's channel mean and deviation where
// the sections read them; counted in the caches' builds.
std::shared_ptr<const Cube> buildCube(
    RenderCaches& caches, const GradeLook& look, const Cube& lut, QVector3D mean, QVector3D deviation);

// Mixes `graded` with `ungraded` by the mask (255 all graded, 0 all ungraded), colour channels
// only; the alpha is the ungraded picture's. `graded` and `ungraded` are ARGB32 and `mask`
// Alpha8, all of one size (else nothing changes); `graded` is changed in place.
void blendMask(QImage& graded, const QImage& mask, const QImage& ungraded);

// The shapes of the look's own mask, read through the caches' grade mask entry: while the
// records are those read last, no stroke is decoded again.
QList<MaskShape> gradeMaskShapes(const GradeLook& look, RenderCaches& caches);

// Keeps the grade of `working` (ARGB32, graded from `picture`) inside the ready shapes of the
// look's own mask only; without a ready shape the whole picture stays graded.
void applyGradeMask(QImage& working, const QImage& picture, const GradeLook& look, RenderCaches& caches);

} // namespace tesk::grade
