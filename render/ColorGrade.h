#pragma once

#include "model/LayerLook.h"
#include "model/Project.h"
#include "model/settings/GradeLook.h"

#include <QImage>
#include <QJsonObject>
#include <QList>
#include <QSize>
#include <QString>

namespace tesk {

struct RenderCaches;

// The picture with the layer's colour grade applied, same size, in the ARGB32 format: the
// colour sections through a cached 33-point cube, then beat flash, dim and blur, grain, vignette,
// sharpening and the grade mask. A look that enables no grade, or a null picture, gives the
// picture back unchanged (a shallow copy). Cubes and LUTs are kept in and read from `caches`.
// Re-entrant; never call it from one of its own pool threads.
QImage gradeImage(const QImage& picture, const GradeLook& look, RenderCaches& caches);

// The mean and deviation of each colour channel over about 4,096 evenly spaced pixels whose
// alpha is 16 or more, channels 0…1. A picture with no such pixel gives zeros.
struct ColorStatistics {
    double mean[3] = {};
    double deviation[3] = {};
};
ColorStatistics pictureStatistics(const QImage& picture);

// Checks that the file at `path` is a valid 2–65 point 3D .cube LUT. On success `preview`, when
// given, holds one 0xFFRRGGBB value per lattice row in file order (channels clamped to 0…1,
// the domain not applied); on failure `error`, when given, says why and `preview` is untouched.
bool readCube(const QString& path, QList<quint32>* preview, QString* error);

// What an adjustment layer makes of the picture beneath it, same size: a transition (the look's
// clip effects hold one) moves the picture by the evaluated transform's scale, position and
// rotation over black, at the layer's own opacity; any other adjustment grades it. `canvasSize`
// is the canvas the transform is expressed in; an invalid size means the picture's own. Re-entrant.
QImage adjustmentImage(const QImage& backdrop, const ClipTransform& transform, const LayerLook& look, QSize canvasSize,
    RenderCaches& caches);

} // namespace tesk
