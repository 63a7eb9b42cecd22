#pragma once

#include <QObject>
#include <QString>

namespace tesk {

// The editing agent that lets an outside coding assistant work on the open
// project. Until its back end is built it runs no request.
class EditorAgent : public QObject {
    Q_OBJECT

public:
    explicit EditorAgent(QObject* parent = nullptr);
    ~EditorAgent() override;

    // Moves the sessions root into the project folder; true when nothing
    // needs moving.
    bool relocateSessions(const QString& projectFolder);

signals:
    void requestCompleted();

private:
    QString m_sessionsRoot;
};

} // namespace tesk
