#include "agent/EditorAgent.h"
#include "codeanimation/CodeAnimations.h"
#include "editor/EditorController.h"
#include "platform/PathIdentity.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tesk {

namespace {

// Letter case counts where the file system counts it: a case variant of the projects
// root is another folder, and its project files are not ours to move away.
bool sameFolder(const QString& a, const QString& b)
{
    return platform::samePath(QDir::cleanPath(a), QDir::cleanPath(b));
}

} // namespace

bool EditorController::saveCanonical(bool announce, bool followName)
{
    if (!m_doc.editing)
        return true;
    const QString old = m_doc.path;
    QString target = old.isEmpty() ? m_projectLibrary.newPath(projectName()) : old;
    const QString root = QFileInfo(m_projectLibrary.root()).absoluteFilePath();
    const QString folder = QFileInfo(target).absolutePath();
    const QString parent = QFileInfo(folder).absolutePath();
    const bool fileInRoot = sameFolder(folder, root);
    const bool folderInRoot = sameFolder(parent, root);
    if (fileInRoot)
        target = m_projectLibrary.newPath(projectName());
    else if (followName && folderInRoot && QFileInfo(folder).fileName() != projectName())
        target = m_projectLibrary.newPath(projectName());

    const QString oldName = m_doc.project.name;
    if (target != old)
        m_doc.project.name = QFileInfo(QFileInfo(target).absolutePath()).fileName();
    if (!saveTo(target, announce)) {
        m_doc.project.name = oldName;
        return false;
    }
    if (old.isEmpty() || target == old)
        return true;

    if (m_automation.agent && !m_automation.agent->relocateSessions(QFileInfo(target).absolutePath()))
        emit error(QStringLiteral("工程已保存，但会话目录暂时无法迁移，请结束助手任务后重试。"));
    if (old.endsWith(QStringLiteral(".tesk"), Qt::CaseInsensitive) && (fileInRoot || folderInRoot)) {
        if (QFile::remove(old)) {
            QString message;
            if (!m_projectLibrary.forget(old, message))
                emit error(message);
            const QString oldFolder = QFileInfo(old).absolutePath();
            // Only an empty project folder goes, never the projects root.
            if (!sameFolder(oldFolder, root))
                QDir().rmdir(oldFolder);
        }
        m_lists.recentProjects = m_projectLibrary.entries();
        emit changed();
    }
    return true;
}

bool EditorController::autoSave()
{
    if (m_codeAnimation.controller != nullptr)
        m_codeAnimation.controller->flushDraft();
    return saveCanonical(true, false);
}

// The periodic save writes only when the project changed since the last save.
bool EditorController::autoSaveIfChanged()
{
    if (m_codeAnimation.controller != nullptr)
        m_codeAnimation.controller->flushDraft();
    if (!m_doc.editing || m_doc.busy || m_canvas.transformDragActive || m_text.liveTextEdit)
        return false;
    if (m_doc.hasSavedState && m_doc.project == m_doc.saved)
        return false;
    return saveCanonical(false, false);
}

} // namespace tesk
