#pragma once

#include "codeanimation/CodeAnimationHost.h"

#include <QObject>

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

private:
    CodeAnimationHost& m_host;
};

} // namespace tesk
