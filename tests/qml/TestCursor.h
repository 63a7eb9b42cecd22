#pragma once

#include <QCursor>
#include <QObject>
#include <QPointF>

// Lets QML tests put the mouse pointer anywhere, in global logical coordinates.
class TestCursor : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    Q_INVOKABLE void moveTo(const QPointF& global) { QCursor::setPos(global.toPoint()); }
    Q_INVOKABLE QPointF position() const { return QCursor::pos(); }
};
