#pragma once

#include "model/settings/GradeLook.h"

#include <QImage>
#include <QList>
#include <QString>

namespace tesk {

struct RenderCaches;

// The picture with the layer's colour grade applied, same size, in the ARGB32 format: the
// colour sections through a cached 33-point cube, then beat flash, dim and blur, grain, vignette,
// sharpening and the grade mask. A look that enables no grade, or a null picture, gives the
// picture back unchanged (a shallow copy). Cubes and LUTs are kept in and read from `caches`.
// Re-entrant; never call it from one of its own pool threads.
QImage gradeImage(const QImage& picture, const GradeLook& look, RenderCaches& caches);

// Checks that the file at `path` is a valid 2–65 point 3D .cube LUT. On success `preview`, when
// given, holds one 0xFFRRGGBB value per lattice row in file order (channels clamped to 0…1,
// the domain not applied); on failure `error`, when given, says why and `preview` is untouched.
bool readCube(const QString& path, QList<quint32>* preview, QString* error);

} // namespace tesk
