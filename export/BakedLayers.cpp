/*
 * Decides what a bake of the project has to draw and hands the drawing itself to BakeRun. The plan
 * keeps indexes into the project's own clip and text lists, so it only fits the project it was
 * made from, with those lists unchanged.
 */
#include "export/BakedLayers.h"

#include "export/BakeRun.h"
#include "render/VisualEffects.h"

#include <algorithm>
#include <cmath>

namespace tesk {

using bake::BakeRun;

BakePlan bakePlan(const Project& project)
{
    BakePlan plan;
    const double rate = project.canvasFrameRate;
    bool textNeedsBake = false;
    for (const TextClip& text : project.texts) {
        if (!text.enabled || !project.textLaneVisible(text.lane))
            continue;
        if (!text.transform.visual.isEmpty() || text.subtitle.value(QLatin1String("bilingual")).toBool()
            || text.subtitle.contains(QLatin1String("graphic")))
            textNeedsBake = true;
    }
    if (textNeedsBake) {
        // A single visible text with a visual, bilingual or graphic setting brings in all visible
        // texts, plain ones included.
        for (int j = 0; j < project.texts.size(); ++j) {
            const TextClip& text = project.texts.at(j);
            if (!text.enabled || !project.textLaneVisible(text.lane))
                continue;
            plan.texts << j;
            // Rounded up for each layer on its own: 1010 ms at 30 frames a second is 30.3 and
            // counts as 31.
            plan.frameTotal += std::ceil(double(text.durationMs) * rate / 1000.0);
        }
    }
    plan.composite = hasAdjustmentLayer(project);
    for (int i = 0; i < project.clips.size(); ++i) {
        const Clip& clip = project.clips.at(i);
        if (!clip.enabled || !project.track(false, clip.lane).visible || clip.adjustmentLayer())
            continue;
        // Without a composite, plain clips are left out; with one, they are drawn too.
        if (!plan.composite && clip.codeAnimation.isEmpty() && !needsVisualBake(clip.transform))
            continue;
        plan.clips << i;
        // Only the clips drawn count, so the bar reaches its end.
        plan.frameTotal += std::ceil(double(clip.length()) * rate / 1000.0);
    }
    // Composing is a further pass over the whole timeline, counted on top of the clips' own
    // frames.
    if (plan.composite)
        plan.frameTotal += std::ceil(double(project.length()) * rate / 1000.0);
    return plan;
}

bool hasAdjustmentLayer(const Project& project)
{
    return std::any_of(
        project.clips.begin(), project.clips.end(), [](const Clip& clip) { return clip.adjustmentLayer(); });
}

void runBake(const Project& project, const QString& folder, const std::atomic_bool& stop, const BakeReports& reports,
    const CodeAnimationFrameSource* animations)
{
    BakeRun(project, folder, stop, reports, animations).run();
}

} // namespace tesk
