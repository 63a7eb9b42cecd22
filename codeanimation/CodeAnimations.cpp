#include "codeanimation/CodeAnimations.h"

namespace tesk {

CodeAnimations::CodeAnimations(CodeAnimationHost& host, QObject* parent)
    : QObject(parent)
    , m_host(host)
{
}

CodeAnimations::~CodeAnimations() = default;

void CodeAnimations::flushDraft()
{
}

} // namespace tesk
