#include "editor/EditorController.h"

#include "editor/Canvas/KeyframeSections.h"

namespace tesk {

QVariantList EditorController::clipKeyframes(int index) const
{
    QVariantList list;
    if (index < 0 || index >= m_project.clips.size())
        return list;
    for (const ClipKeyframe& keyframe : clipKeyframeTimes(m_project.clips.at(index))) {
        list.append(QVariantMap{{QStringLiteral("sourceTime"), qlonglong(keyframe.sourceTime)},
            {QStringLiteral("offset"), qlonglong(keyframe.offset)}});
    }
    return list;
}

} // namespace tesk
