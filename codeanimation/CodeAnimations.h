#pragma once

#include "codeanimation/CodeAnimationHost.h"

#include <QImage>
#include <QObject>
#include <QString>
#include <QVariantMap>

namespace tesk {

// The editor side of code-animation clips. Until it is built it holds no
// draft.
class CodeAnimations : public QObject {
    Q_OBJECT
    // Resting members until the clip's visual editing is built: no clip is edited, so the state
    // and the selected element's rectangle are empty and every command is refused.
    Q_PROPERTY(QVariantMap state READ state NOTIFY changed)
    Q_PROPERTY(QVariantMap selectionRect READ selectionRect NOTIFY rectChanged)

public:
    CodeAnimations(CodeAnimationHost& host, QObject* parent = nullptr);
    ~CodeAnimations() override;

    // Commits a pending source edit of the current clip; nothing without one.
    void flushDraft();
    // The last frame the clip's renderer produced; null while it has no renderer or no frame.
    QImage frame(const QString& clipId) const;

    QVariantMap state() const { return {}; }
    QVariantMap selectionRect() const { return {}; }
    Q_INVOKABLE bool command(const QVariantMap& command)
    {
        Q_UNUSED(command);
        return false;
    }
    Q_INVOKABLE void finishEdit() { }

signals:
    void changed();
    void rectChanged();

private:
    CodeAnimationHost& m_host;
};

} // namespace tesk
