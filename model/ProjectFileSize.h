#pragma once

#include "model/Project.h"

#include <QDir>
#include <QHash>
#include <QList>
#include <QString>

namespace tesk {

// The length in bytes of the file `saveProject` would write for a project, kept cheaply from
// edit to edit: a record (asset, clip, music clip, text, other timeline) equal to one measured
// before is not written again, and a list shared with the one measured last costs nothing. The
// rest of the project (settings, lanes, the library) is small and written each time.
class ProjectFileSize {
public:
    qint64 bytes(const Project& project, const QDir& projectFolder);
    // Whether that file would hold at most `cap` bytes. A record not measured before counts by an
    // upper bound of its text that needs no writing (a number at its widest, a string at its
    // escaped length); only when the bound passes the cap are those records written out.
    bool fitsWithin(const Project& project, const QDir& projectFolder, qint64 cap);

    // What one record was written as: the start is that of a main clip, which a sequential
    // project writes from the clips before it.
    struct Written {
        qint64 start = 0;
        qint64 bytes = 0;
        // False where `bytes` is only an upper bound.
        bool exact = true;
    };
    // The measured records of one kind: the list measured last, with each record's count in its
    // order (most edits keep the others in place), and every record measured since, by id.
    template <typename Record> struct Ledger {
        struct Entry {
            Record record;
            Written written;
        };
        QHash<QString, Entry> byId;
        QList<Record> last;
        QList<Written> lastWritten;
        qint64 lastTotal = 0;
        bool lastExact = true;
    };

private:
    qint64 measure(const Project& project, const QDir& projectFolder, bool exact);

    QString m_folder;
    bool m_positioned = false;
    Ledger<Asset> m_assets;
    Ledger<Clip> m_clips;
    Ledger<MusicClip> m_music;
    Ledger<TextClip> m_texts;
    QList<QJsonObject> m_timelines;
    QList<qint64> m_timelineBytes;
    // The project without the measured lists, as measured last.
    Project m_rest;
    qint64 m_restBytes = -1;
};

} // namespace tesk
