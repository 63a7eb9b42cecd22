#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>

namespace tesk {

// The user's projects home: the list file "history.json", free paths for new
// projects and the project cards of the project window. Every call reads the
// disk afresh; failures fill `error` with a sentence for the user and leave it
// untouched on success. A damaged list file is never overwritten.
class ProjectLibrary {
public:
    // An empty root selects TESK_PROJECT_HOME, else "Projects" in the
    // application data folder.
    explicit ProjectLibrary(const QString& root = {});

    const QString& root() const { return m_root; }

    // A free project file path "<home>/<name>/<name>.tesk"; creates nothing.
    QString newPath(const QString& name) const;

    // Listed paths first, then the *.tesk files found in the home and one
    // folder level below it, without duplicates.
    QStringList paths() const;

    // Project cards (maps of "path", "name", "thumbnail", "exists", "modified",
    // "duration", "width", "height", "clipCount"), newest first.
    QVariantList entries() const;

    bool write(const QStringList& paths, QString& error) const;
    bool remember(const QString& path, QString& error);
    bool forget(const QString& path, QString& error);
    bool remove(const QString& path, QString& error);

private:
    QString m_root;
};

// "image://projectcovers/<url-safe base64 of path>/<modification ms>".
QString projectCoverUrl(const QString& path, qint64 modifiedMs);

} // namespace tesk
