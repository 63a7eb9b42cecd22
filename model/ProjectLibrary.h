#pragma once

#include <QHash>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

namespace tesk {

// The user's projects home: the list file "history.json", free paths for new
// projects and the project cards of the project window. Every call reads the
// list afresh; a card is read again only when its file's size or modification
// time changed, so a save does not re-read every listed project. Failures fill
// `error` with a sentence for the user and leave it untouched on success. A
// damaged list file is never overwritten.
// The name of a new project that the user has not named: `pattern` with "%1" the date and
// time and "%2" a short random tag, so names made in the same second still differ.
QString defaultProjectName(const QString& pattern);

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

    // Takes the card of a project file just written from `written` and the
    // written project's length, so that the next listing need not read the file
    // back, nor this the whole project out of `written` again.
    void noteWritten(const QString& path, const QJsonObject& written, qint64 lengthMs);

    // How many project files the cards were read from since construction.
    qint64 cardReads() const { return m_cardReads; }

    bool write(const QStringList& paths, QString& error) const;
    bool remember(const QString& path, QString& error);
    bool forget(const QString& path, QString& error);
    bool remove(const QString& path, QString& error);

private:
    struct CachedCard {
        qint64 size = -1;
        qint64 modifiedMs = 0;
        QVariantMap card;
    };

    QString m_root;
    mutable QHash<QString, CachedCard> m_cards;
    mutable qint64 m_cardReads = 0;
};

// "image://projectcovers/<url-safe base64 of path>/<modification ms>".
QString projectCoverUrl(const QString& path, qint64 modifiedMs);

} // namespace tesk
