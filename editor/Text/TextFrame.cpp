/*
 * Turns a text clip at one moment into the map the interface reads and into the inputs of its
 * caption picture. The work that does not depend on time is done once in PreparedTextFrame, and
 * TextMotionCache keeps those frames by clip id until the clip changes or falls out of use.
 */
#include "editor/Text/TextFrame.h"

#include "editor/Text/TextLists.h"
#include "model/settings/GraphicStyle.h"
#include "render/GraphicRenderer.h"
#include "render/StyledText.h"

namespace tesk {

PreparedTextFrame::PreparedTextFrame(const TextClip& clip)
    : clip(clip)
    , motion(clip)
    , graphicData(clip.subtitle.value(QLatin1String("graphic")).toVariant())
    , displayed(displayedText(clip))
{
    const GraphicStyleLook stored = graphicStyleLook(clip.transform.visual);
    shapeWidth = stored.width;
    shapeHeight = stored.height;
}

QVariantMap textFrameMap(const PreparedTextFrame& prepared, const TextMoment& moment, const QString& image)
{
    const TextClip& clip = prepared.clip;
    const TextLook& look = moment.look.text;
    // Text has no raster size of its own, so zero is reported for it.
    const QSize raster = look.graphic ? graphicRasterSize(look.graphicStyle) : QSize(0, 0);
    return {
        {QStringLiteral("id"), clip.id},
        {QStringLiteral("graphic"), look.graphic},
        {QStringLiteral("graphicData"), prepared.graphicData},
        {QStringLiteral("shapeWidth"), look.graphic ? look.graphicStyle.width : prepared.shapeWidth},
        {QStringLiteral("shapeHeight"), look.graphic ? look.graphicStyle.height : prepared.shapeHeight},
        {QStringLiteral("rasterWidth"), raster.width()},
        {QStringLiteral("rasterHeight"), raster.height()},
        {QStringLiteral("opacity"), look.opacity},
        {QStringLiteral("start"), clip.startMs},
        {QStringLiteral("length"), clip.durationMs},
        {QStringLiteral("image"), image},
        {QStringLiteral("lane"), clip.lane},
        {QStringLiteral("text"), clip.text},
        {QStringLiteral("transform"), textTransformMap(moment.transform)},
    };
}

TextImageInputs textImageInputs(const PreparedTextFrame& prepared, const TextMoment& moment, int width, int height)
{
    return TextImageInputs::of(
        moment.look.text, moment.look.effects, prepared.displayed, prepared.clip.highlights, width, height);
}

// The returned reference lasts until a later call prepares this clip again or drops its entry.
const PreparedTextFrame& TextMotionCache::prepared(const QList<TextClip>& texts, const TextClip& clip)
{
    const bool sameList = m_seen && sameTextList(texts, m_texts);
    if (!sameList) {
        // Another list: what the previous one did not show goes.
        for (auto it = m_entries.begin(); it != m_entries.end();)
            it = it->used < m_generation ? m_entries.erase(it) : std::next(it);
        m_texts = texts;
        m_seen = true;
        ++m_generation;
    }
    Entry& entry = m_entries[clip.id];
    // Within one list an entry holds; after an edit its clip decides (an unchanged clip shares
    // its data, so the comparison is short).
    if (!entry.frame || (entry.used != m_generation && !(entry.frame->clip == clip))) {
        entry.frame = std::make_shared<const PreparedTextFrame>(clip);
        ++m_builds;
    }
    // Marking the entry spares further lookups in this list the clip comparison and keeps it
    // through the next change of list.
    entry.used = m_generation;
    return *entry.frame;
}

} // namespace tesk
