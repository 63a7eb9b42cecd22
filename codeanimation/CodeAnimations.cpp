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

QImage CodeAnimations::frame(const QString& clipId) const
{
    // No clip has a renderer yet.
    Q_UNUSED(clipId);
    return {};
}

} // namespace tesk
