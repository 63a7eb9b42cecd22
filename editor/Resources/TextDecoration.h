#pragma once

#include "model/Project.h"

#include <QJsonObject>
#include <QString>

namespace tesk {

// Catalogue looks over one text clip record, edited in place. Neither records an undo point nor
// checks locks: the caller works on a copy or has recorded the step already.

// Puts a bubble or word-art resource (its manifest, its display name) on the clip, or takes it
// off when the clip shows it already. The style values the resource writes form a layer over the
// clip's own: the values it covered are kept in the clip's "studioStyles" record, so that taking
// it off brings them back, while a value the user changed over the layer stays as the user left it.
void toggleTextDecoration(TextClip& clip, const QJsonObject& manifest, const QString& name);

// Gives the clip the animation the manifest's metadata names ("motion", a clip-effect type from 1
// to 273) over its whole length, replacing the one an earlier resource of the same kind placed.
// A manifest without a usable motion only takes the earlier one away. When the result would not
// be a valid effect list, the clip keeps its effects exactly as they were.
void applyStudioMotion(TextClip& clip, const QJsonObject& manifest, const QString& name);

} // namespace tesk
