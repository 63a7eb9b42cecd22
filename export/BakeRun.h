#pragma once

// One bake run: the clips that need it, the adjustment composite and the text layers, each
// written as a lossless layer file. For the bake's own sources only; each stage's body lives in
// its own file (BakeClip.cpp, BakeComposite.cpp, BakeText.cpp).

#include "export/BakeLayerWriter.h"
#include "export/BakeSteps.h"
#include "export/BakedLayers.h"
#include "model/Project.h"
#include "render/RenderCaches.h"

#include <QHash>
#include <QString>
#include <algorithm>
#include <atomic>

namespace tesk::bake {

class BakeRun {
public:
    BakeRun(const Project& project, const QString& folder, const std::atomic_bool& stop, const BakeReports& reports,
        const CodeAnimationFrameSource* animations)
        : m_project(project)
        , m_folder(folder)
        , m_stop(stop)
        , m_reports(reports)
        , m_animations(animations)
    {
    }

    void run()
    {
        const BakePlan plan = bakePlan(m_project);
        m_total = plan.frameTotal;
        BakedFiles baked;
        for (int index : plan.clips) {
            const QString path = m_folder + QLatin1Char('/') + QString::number(index) + QStringLiteral(".mkv");
            const Outcome outcome = bakeClip(m_project.clips.at(index), path);
            if (!report(outcome))
                return;
            baked.clips.insert(m_project.clips.at(index).id, path);
        }
        if (plan.composite) {
            const QString path = m_folder + QStringLiteral("/composite.mkv");
            if (!report(bakeComposite(baked.clips, path)))
                return;
            baked.composite = path;
        }
        for (int index : plan.texts) {
            const QString path = m_folder + QStringLiteral("/text-") + QString::number(index) + QStringLiteral(".mkv");
            const Outcome outcome = bakeText(m_project.texts.at(index), path);
            if (!report(outcome))
                return;
            baked.texts.insert(m_project.texts.at(index).id, path);
        }
        m_reports.completed(baked);
    }

private:
    bool report(const Outcome& outcome)
    {
        if (outcome.ok())
            return true;
        if (!outcome.stopped && !m_stop)
            m_reports.failed(outcome.failure);
        return false;
    }

    void counted(qint64 n)
    {
        ++m_done;
        if (n % 4 == 0)
            m_reports.progress(m_done / std::max(1.0, m_total));
    }

    Outcome startWriter(LayerWriter& writer, const QString& path)
    {
        return writer.start(writerArguments(m_project, path), m_stop);
    }

    Outcome bakeClip(const Clip& clip, const QString& path);

    // The whole picture of the timeline with the adjustment layers applied, read back from
    // the clip layers just baked, one reader per layer moving forward only.
    Outcome bakeComposite(const QHash<QString, QString>& layers, const QString& path);

    Outcome bakeText(const TextClip& text, const QString& path);

    const Project m_project;
    QString m_folder;
    const std::atomic_bool& m_stop;
    // The run's grade caches, shared by its clip bakes and its composite.
    RenderCaches m_caches;
    const BakeReports& m_reports;
    const CodeAnimationFrameSource* m_animations = nullptr;
    double m_total = 0;
    double m_done = 0;
};

} // namespace tesk::bake
