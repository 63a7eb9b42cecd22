/*
 * Passes the parent to QObject, so a non-null parent deletes the object.
 */
#include "editor/CodeAnimation/CodeAnimations.h"

namespace tesk {

CodeAnimations::CodeAnimations(QObject* parent)
    : QObject(parent)
{
}

CodeAnimations::~CodeAnimations() = default;

void CodeAnimations::flushDraft()
{
}

} // namespace tesk
