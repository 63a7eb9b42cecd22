#pragma once

#include "BenchWait.h"
#include "LimitProject.h"
#include "editor/EditorController.h"
#include "model/ProjectFile.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>
#include <memory>

namespace tesk::bench {

// The editor with the project at the validity limits open, saved in a folder of its own. Media
// paths name no file: the opening probes nothing, as the measured work reads no media.
struct OpenLimitProject {
    QTemporaryDir scratch;
    Project project = limitProject(false);
    std::unique_ptr<EditorController> editor;

    OpenLimitProject()
    {
        const QString folder = scratch.filePath(QStringLiteral("Projects/Limit"));
        const QString path = folder + QStringLiteral("/Limit.tesk");
        for (Asset& asset : project.assets)
            asset.path = folder + QStringLiteral("/Media/") + QFileInfo(asset.path).fileName();
        QString error;
        if (!project.valid() || !QDir().mkpath(folder) || !saveProject(path, project, &error))
            qFatal("cannot save the benchmark project: %s", qPrintable(error));
        editor = std::make_unique<EditorController>(nullptr, scratch.filePath(QStringLiteral("Projects")));
        editor->openProject(QUrl::fromLocalFile(path));
        if (!waitFor([this] { return editor->isEditing() && !editor->isBusy(); }, 120000))
            qFatal("the benchmark project did not open: %s", qPrintable(editor->status()));
    }
};

} // namespace tesk::bench
