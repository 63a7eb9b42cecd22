#pragma once

#include "model/Project.h"

#include <QAbstractListModel>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

namespace tesk {

// The text clips of the timeline's text lanes near the view: clips outside a window around the
// visible time and lanes are left out (a held clip never is), and runs of clips too short to see
// merge into one counted row. Rows change only by single inserts, removes, moves and data
// changes, so the timeline's items survive scrolling and edits.
class TimelineTextModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role { ClipData = Qt::UserRole, ClipSelected };

    // One row: a clip, or for merged clips a copy of the first one stretched over the others and
    // labelled with their count.
    struct Visible {
        TextClip clip;
        // The first id is the row's key.
        QStringList ids;
        bool selected = false;

        bool operator==(const Visible&) const = default;
    };

    explicit TimelineTextModel(QObject* parent = nullptr);
    ~TimelineTextModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Nothing happens when the list is unchanged.
    void setClips(const QList<TextClip>& clips);
    void setSelection(const QSet<QString>& ids);
    // The visible time span and text lanes, the timeline's pixels per second (0: no merging)
    // and the clips that keep rows of their own; reloads only when the view leaves the loaded
    // window, is far narrower than it, or anything but the time changed.
    void setViewport(qint64 start, qint64 end, const QStringList& held, double scale, int firstLane, int lastLane);

    const QSet<QString>& selection() const { return m_selection; }
    const QList<Visible>& rows() const { return m_rows; }
    qint64 windowStart() const { return m_windowStart; }
    qint64 windowEnd() const { return m_windowEnd; }

private:
    void reconcile();

    QSet<QString> m_selection;
    QList<TextClip> m_clips;
    QList<Visible> m_rows;
    // Indexes into m_clips by lane, then start.
    QList<int> m_order;
    double m_scale = 0.0;
    int m_firstLane = 0;
    int m_lastLane = 255;
    QStringList m_heldIds;
    qint64 m_viewStart = 0;
    qint64 m_viewEnd = 60000;
    qint64 m_windowStart = 0;
    qint64 m_windowEnd = 120000;
};

// The rows of the subtitle editor: the cues of the timeline in start order, numbered among all
// cues, filtered by a search text.
class SubtitleListModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY searchChanged)

public:
    enum Role { CueId = Qt::UserRole, CueText, CueStart, CueLength, CueNumber, CueSource, CueLocked };

    struct Row {
        QString id;
        QString text;
        QString sourceText;
        qint64 start = 0;
        qint64 length = 0;
        int number = 0;
        bool locked = false;

        bool operator==(const Row&) const = default;
    };

    explicit SubtitleListModel(QObject* parent = nullptr);
    ~SubtitleListModel() override;

    // Whether `clip` is a subtitle cue: recognised ("auto") or imported or made by hand
    // ("imported").
    static bool isSubtitle(const TextClip& clip);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Nothing happens when both lists are unchanged.
    void setClips(const QList<TextClip>& clips, const QList<TrackState>& tracks);
    QString search() const { return m_search; }
    void setSearch(const QString& search);

    const QList<Row>& rows() const { return m_rows; }

signals:
    void searchChanged();

private:
    void reconcile();

    QList<TextClip> m_clips;
    QList<TrackState> m_laneStates;
    QList<Row> m_rows;
    QString m_search;
};

} // namespace tesk
