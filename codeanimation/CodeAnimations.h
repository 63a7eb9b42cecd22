#pragma once

#include "codeanimation/CodeAnimationHost.h"

#include <QImage>
#include <QObject>
#include <QString>

namespace tesk {

// The editor side of code-animation clips. Until it is built it holds no
// draft.
class CodeAnimations : public QObject {
    Q_OBJECT

public:
    CodeAnimations(CodeAnimationHost& host, QObject* parent = nullptr);
    ~CodeAnimations() override;

    // Commits a pending source edit of the current clip; nothing without one.
    void flushDraft();
    // The last frame the clip's renderer produced; null while it has no renderer or no frame.
    QImage frame(const QString& clipId) const;

private:
    CodeAnimationHost& m_host;
};

} // namespace tesk
