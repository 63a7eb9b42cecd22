#pragma once

#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QThread>

namespace tesk {

// Text tracking and the text lanes' view state.
struct TextState {
    QPointer<QThread> textTrackingThread;
    QString trackedTextId;
    double textTrackingProgress = 0.0;
    QStringList lastVisibleTextIds;
    QSet<QString> selectedTextSet;
};

} // namespace tesk
