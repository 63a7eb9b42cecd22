#pragma once

#include "../support/TestProject.h"
#include "editor/EditorController.h"
#include "model/ProjectFile.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QLibraryInfo>
#include <QProcess>
#include <QResource>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <utility>

namespace tesk {

namespace test {

// A keyframe array of {time, value} entries, in the order given.
inline QJsonArray keyframeTrack(std::initializer_list<std::pair<qint64, double>> keys)
{
    QJsonArray array;
    for (const auto& [time, value] : keys)
        array.append(QJsonObject{{QStringLiteral("time"), time}, {QStringLiteral("value"), value}});
    return array;
}

// A picture of one colour saved as a PNG file `name` in `folder`; its path.
inline QString savedPicture(const QTemporaryDir& folder, const QString& name, QSize size, const QColor& colour)
{
    QImage picture(size, QImage::Format_ARGB32);
    picture.fill(colour);
    const QString path = folder.filePath(name);
    EXPECT_TRUE(picture.save(path));
    return path;
}

} // namespace test

// A controller on a projects home of its own.
struct EditorFixture {
    QTemporaryDir home;
    std::unique_ptr<EditorController> editor;

    // Timeline sound plays on `audioRoute`, by default the output the preferences choose.
    explicit EditorFixture(std::shared_ptr<AudioOutputRoute> audioRoute = {})
        : editor(std::make_unique<EditorController>(nullptr, home.path(), std::move(audioRoute)))
    {
    }
    EditorController& operator*() { return *editor; }
    EditorController* operator->() { return editor.get(); }
};

// The project as it stands now, as the next undo point would hold it.
inline Project currentProject(const EditorController& editor)
{
    return editor.captureHistory().project;
}

// How many steps undo can walk back; walks them and forward again. The walk says nothing: what
// the status line showed before it stays.
inline int undoDepth(EditorController& editor)
{
    const Project before = currentProject(editor);
    const QString status = editor.statusText();
    int depth = 0;
    for (; editor.canUndo(); ++depth)
        editor.undo();
    for (int i = 0; i < depth; ++i)
        editor.redo();
    EXPECT_TRUE(currentProject(editor) == before) << "redo brings the project back";
    if (depth > 0)
        editor.setStatus(status);
    return depth;
}

// A controller that has opened `project` from a file of its own, as a user
// opens a saved project. Media paths that name no file probe nothing, and are
// heard as silence: with a working `audioRoute` the timeline plays on the clock.
// The project's folder outlives the controller, which still writes into it as it ends.
struct ProjectFolder {
    QTemporaryDir folder;
};

struct OpenedEditor : ProjectFolder, EditorFixture {
    explicit OpenedEditor(const Project& project, bool wait = true, std::shared_ptr<AudioOutputRoute> audioRoute = {})
        : EditorFixture(std::move(audioRoute))
    {
        const QString path = folder.filePath(QStringLiteral("trip/trip.tesk"));
        EXPECT_TRUE(QDir().mkpath(folder.filePath(QStringLiteral("trip"))));
        EXPECT_TRUE(saveProject(path, project));
        editor->openProject(QUrl::fromLocalFile(path));
        if (wait)
            waitUntilOpen();
    }
    void waitUntilOpen()
    {
        EXPECT_TRUE(QTest::qWaitFor([this] { return editor->isEditing() && !editor->isBusy(); }, 60000));
    }
    Project current() const { return currentProject(*editor); }
    int undoDepth() { return tesk::undoDepth(*editor); }
    // The project as the editor would store it now.
    Project stored()
    {
        EXPECT_TRUE(editor->autoSave());
        Project project;
        EXPECT_TRUE(loadProject(editor->openProjectPath(), project));
        return project;
    }
    QVariantMap clipRow(int index) const { return editor->clips().value(index).toMap(); }
};

// Spies on every signal of the controller, by name.
class SignalRecorder {
public:
    explicit SignalRecorder(QObject* object)
    {
        const QMetaObject* meta = object->metaObject();
        for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
            const QMetaMethod method = meta->method(i);
            if (method.methodType() != QMetaMethod::Signal)
                continue;
            const QByteArray signature = QByteArray("2") + method.methodSignature();
            m_spies.emplace(method.name().toStdString(), std::make_unique<QSignalSpy>(object, signature.constData()));
        }
    }

    qsizetype count(const std::string& name) const { return m_spies.at(name)->count(); }
    bool knows(const std::string& name) const { return m_spies.count(name) > 0; }
    void clear()
    {
        for (auto& entry : m_spies)
            entry.second->clear();
    }

private:
    std::map<std::string, std::unique_ptr<QSignalSpy>> m_spies;
};

// Installs `table` as the English table where the program keeps its language tables, compiled
// into a resource file in `folder`.
inline bool installFixtureTable(const QString& folder, const QByteArray& table)
{
    QDir().mkpath(folder + QStringLiteral("/i18n"));
    QFile file(folder + QStringLiteral("/i18n/en.json"));
    if (!file.open(QIODevice::WriteOnly) || file.write(table) != table.size())
        return false;
    file.close();
    QFile collection(folder + QStringLiteral("/tables.qrc"));
    if (!collection.open(QIODevice::WriteOnly))
        return false;
    collection.write("<RCC><qresource prefix=\"/\"><file>i18n/en.json</file></qresource></RCC>");
    collection.close();
    const QString rcc = QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath) + QStringLiteral("/rcc");
    QProcess compiler;
    compiler.setWorkingDirectory(folder);
    compiler.start(rcc,
        {QStringLiteral("--binary"), QStringLiteral("-o"), QStringLiteral("tables.rcc"), QStringLiteral("tables.qrc")});
    if (!compiler.waitForFinished(30000) || compiler.exitCode() != 0)
        return false;
    return QResource::registerResource(folder + QStringLiteral("/tables.rcc"));
}

// A project with `count` assets of 10 s each and one clip per asset on the main track.
inline Project projectWithClips(int count)
{
    Project project;
    for (int i = 0; i < count; ++i) {
        const Asset asset
            = test::TestAsset(QStringLiteral("asset-%1").arg(i), QStringLiteral("/media/clip-%1.mp4").arg(i))
                  .lasting(10000)
                  .picture(1920, 1080)
                  .rate(30)
                  .sound();
        project.assets.append(asset);
        Clip clip = makeClip(asset.id, 0, 4000);
        clip.id = QStringLiteral("clip-%1").arg(i);
        project.clips.append(clip);
    }
    return project;
}

inline MusicClip musicClip(const QString& id, const QString& assetId, qint64 start, qint64 length)
{
    MusicClip clip = test::musicClip(assetId, 0, length, start);
    clip.id = id;
    clip.lane = 1;
    return clip;
}

} // namespace tesk
