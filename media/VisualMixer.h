#pragma once

#include <QPointer>
#include <QQuickItem>

namespace tesk {

// Composes the monitor picture from the editor's layer list.
// Item type of the module "Tesk.Media"; draws nothing until its renderer is built.
class VisualMixer : public QQuickItem {
    Q_OBJECT
    // The controller whose layers are shown; null while the monitor is hidden.
    Q_PROPERTY(QObject* editor READ editor WRITE setEditor NOTIFY editorChanged)

public:
    explicit VisualMixer(QQuickItem* parent = nullptr);

    QObject* editor() const { return source.data(); }
    void setEditor(QObject* editor)
    {
        if (source == editor)
            return;
        source = editor;
        emit editorChanged();
    }

signals:
    void editorChanged();

private:
    QPointer<QObject> source;
};

} // namespace tesk
