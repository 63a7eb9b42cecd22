/*
 * Runs FreedesktopFileManager against a private session bus on which a fake file manager may own
 * the well-known service name. showFile() sends the file's URI to that service, and when that does
 * not work the opener callback gets the containing folder instead. A test that wants a file
 * manager calls serve() before it asks for a client(). Afterwards shown() and opened tell which of
 * the two ways was taken.
 */
#include "platform/FileManagerFreedesktop.h"

#include "../support/PrivateSessionBus.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusError>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace tesk::platform {
namespace {

const QString kService = QStringLiteral("org.freedesktop.FileManager1");
const QString kPath = QStringLiteral("/org/freedesktop/FileManager1");

// The file manager's side of the interface, answering on a connection and thread of its own
// while the caller waits for the reply.
class FakeFileManager : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
    explicit FakeFileManager(bool refuse)
        : m_refuse(refuse)
    {
    }
    // Called from the test thread while ShowItems() runs on the server thread, so the copy is
    // taken under the mutex.
    QStringList shown() const
    {
        QMutexLocker lock(&m_mutex);
        return m_shown;
    }

public slots:
    // The slot's name and parameters are the D-Bus method itself: it is exported by name, so
    // renaming it would make the call fail as unknown.
    void ShowItems(const QStringList& uris, const QString& startupId)
    {
        Q_UNUSED(startupId);
        QMutexLocker lock(&m_mutex);
        m_shown += uris;
        // The URIs are noted before the refusal, so shown() tells of refused calls too. The error
        // reply takes the place of the empty reply that QtDBus would otherwise send.
        if (m_refuse)
            sendErrorReply(QDBusError::Failed, QStringLiteral("cannot show it"));
    }

private:
    const bool m_refuse;
    mutable QMutex m_mutex;
    QStringList m_shown;
};

// The bus, a file to show and the folders the fallback was asked to open.
struct FileManagerFixture {
    // Declared first and therefore destroyed last, after the connections to it have been closed in
    // the destructor.
    test::PrivateSessionBus bus;
    QTemporaryDir folder;
    QString file;
    QList<QUrl> opened;
    bool openerWorks = true;
    QThread serverThread;
    std::unique_ptr<FakeFileManager> manager;

    FileManagerFixture()
    {
        // The name holds Chinese characters, a space and a '#'. In a URI all of them must be
        // percent-encoded; a bare '#' would start a fragment and cut the name short.
        file = folder.filePath(QStringLiteral("海边 #1.mp4"));
        QFile media(file);
        EXPECT_TRUE(media.open(QIODevice::WriteOnly));
        EXPECT_TRUE(bus.start()) << bus.errorText().toStdString();
        serverThread.start();
    }
    ~FileManagerFixture()
    {
        // The order matters: closing the connections ends incoming calls, the thread is then
        // stopped and joined, and only after that is the fake destroyed, when no thread can be
        // inside its slots.
        QDBusConnection::disconnectFromBus(QStringLiteral("file-manager"));
        QDBusConnection::disconnectFromBus(QStringLiteral("editor"));
        serverThread.quit();
        serverThread.wait();
        manager.reset();
    }
    // Registers a file manager on the bus; it lives on the server thread.
    FakeFileManager& serve(bool refuse)
    {
        manager = std::make_unique<FakeFileManager>(refuse);
        manager->moveToThread(&serverThread);
        QDBusConnection server = QDBusConnection::connectToBus(bus.address(), QStringLiteral("file-manager"));
        EXPECT_TRUE(server.isConnected());
        // The object is registered before the service name, so a caller who sees the name finds
        // the object behind it.
        EXPECT_TRUE(server.registerObject(kPath, manager.get(), QDBusConnection::ExportAllSlots));
        EXPECT_TRUE(server.registerService(kService));
        return *manager;
    }
    FreedesktopFileManager client()
    {
        // The callback captures the fixture, so a client must not outlive it. It notes the folder
        // before it answers, which is why a failing opener still leaves an entry in opened.
        return FreedesktopFileManager(
            QDBusConnection::connectToBus(bus.address(), QStringLiteral("editor")), [this](const QUrl& folder) {
                opened.append(folder);
                return openerWorks;
            });
    }
};

TEST(FreedesktopFileManager, ShowsTheFileThroughTheFileManagerOfTheBus)
{
    FileManagerFixture f;
    const FakeFileManager& manager = f.serve(false);
    EXPECT_TRUE(f.client().showFile(f.file));
    // The fake notes the URI before its reply goes out, so nothing has to be polled once
    // showFile() has returned.
    EXPECT_EQ(manager.shown(), QStringList{QUrl::fromLocalFile(f.file).toString(QUrl::FullyEncoded)});
    EXPECT_TRUE(f.opened.isEmpty()) << "no folder is opened beside it";
}

TEST(FreedesktopFileManager, OpensTheFolderWhenNoFileManagerShowsTheFile)
{
    struct Row {
        const char* name;
        bool managerPresent;
        bool managerRefuses;
        bool openerWorks;
        bool shown;
    };
    // In the last row the opener fails as well, so showFile() answers false, yet the folder must
    // still have been tried exactly once.
    const Row rows[] = {
        {"no file manager on the bus", false, false, true, true},
        {"the file manager answers with an error", true, true, true, true},
        {"neither shows it", false, false, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FileManagerFixture f;
        if (row.managerPresent)
            f.serve(row.managerRefuses);
        f.openerWorks = row.openerWorks;
        EXPECT_EQ(f.client().showFile(f.file), row.shown);
        EXPECT_EQ(f.opened, QList<QUrl>{QUrl::fromLocalFile(f.folder.path())});
    }
}

TEST(FreedesktopFileManager, ShowsNothingButAnExistingRegularFile)
{
    FileManagerFixture f;
    const FakeFileManager& manager = f.serve(false);
    // A willing file manager and a working opener are both there, so a false answer comes from the
    // path itself: one that is gone, one that is a folder and one that is empty.
    for (const QString& path : {f.folder.filePath(QStringLiteral("gone.mp4")), f.folder.path(), QString()}) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_FALSE(f.client().showFile(path));
    }
    EXPECT_TRUE(manager.shown().isEmpty());
    EXPECT_TRUE(f.opened.isEmpty());
}

TEST(FreedesktopFileManager, WithoutABusOnlyTheFolderOpens)
{
    FileManagerFixture f;
    // No connection was made under this name, so the object is a disconnected one and the opener
    // is the only way left.
    FreedesktopFileManager manager(QDBusConnection(QStringLiteral("never connected")), [&f](const QUrl& folder) {
        f.opened.append(folder);
        return true;
    });
    EXPECT_TRUE(manager.showFile(f.file));
    EXPECT_EQ(f.opened, QList<QUrl>{QUrl::fromLocalFile(f.folder.path())});
}

} // namespace
} // namespace tesk::platform

#include "FileManagerTest.moc"
