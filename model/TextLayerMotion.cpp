/*
 * Reads a text clip's look and transform once in the constructor; at() then copies them and
 * applies the prepared keyframes when the clip is timed.
 */
#include "model/TextLayerMotion.h"

#include "model/settings/Keyframes.h"

namespace tesk {

TextLayerMotion::TextLayerMotion(const TextClip& clip)
    : m_timed(evaluatedPerFrame(clip.transform.visual))
{
    m_stored.look = layerLook(clip);
    m_stored.transform = clip.transform;
    if (m_timed)
        m_keyframes = textLayerKeyframes(clip.transform.visual);
}

TextMoment TextLayerMotion::at(qint64 timeMs, double width, double height) const
{
    // Working on a copy keeps m_stored unchanged between calls.
    TextMoment moment = m_stored;
    if (m_timed)
        m_keyframes.apply(moment.look, moment.transform, timeMs, width, height);
    return moment;
}

} // namespace tesk
