#pragma once

#include <QJsonObject>
#include <QString>

namespace tesk {

// The TSX sources that new code-animation documents start from. The HTML
// import template holds the placeholder "__ORIGINAL_SOURCE__" once.
QString codeAnimation2DTemplate();
QString codeAnimation3DTemplate();
QString codeAnimationHtmlImportTemplate();

// A new version-2 document with the 2D template as its source.
QJsonObject defaultCodeAnimation();

// defaultCodeAnimation() with the 3D template as its source.
QJsonObject defaultScene3DAnimation();

// Brings an older document to version 2; a document that cannot be converted
// comes back unchanged (validation then refuses it). `frameRate` becomes the
// fps of a converted version-1 document.
QJsonObject migrateCodeAnimation(const QJsonObject& document, double frameRate);

// Checks size and shape only; the source is never run here.
bool validCodeAnimation(const QJsonObject& document);

} // namespace tesk
