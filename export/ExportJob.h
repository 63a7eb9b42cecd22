#pragma once

#include <QObject>
#include <QString>

namespace tesk {

// Runs one export of the timeline or of selected clips through ffmpeg. The
// editor owns one and shares it between timeline and selection exports.
class ExportJob : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool running READ running NOTIFY changed)

public:
    explicit ExportJob(QObject* parent = nullptr);
    ~ExportJob() override;

    // The ffmpeg program: TESK_FFMPEG when set (unchecked), else tools/ffmpeg
    // beside the program, else ffmpeg on the search path; empty when none.
    static QString executable();

    bool running() const { return m_running; }

    // Drops queued outputs and stops a running export.
    Q_INVOKABLE void cancel();

signals:
    void changed();
    void failed(const QString& message);
    void completed(const QString& path);
    void cancelled();

private:
    bool m_running = false;
};

} // namespace tesk
