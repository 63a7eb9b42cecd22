#pragma once

#include <QImage>
#include <QMetaObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace tesk {

class ScrubPreview;

// Paints the frame a ScrubPreview has on show as one texture, fitted into the item
// with its aspect kept and centred. Only reads the preview. Item type of the module
// "Tesk.Media".
class ScrubPreviewVisual : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(tesk::ScrubPreview* preview READ preview WRITE setPreview NOTIFY previewChanged)

public:
    explicit ScrubPreviewVisual(QQuickItem* parent = nullptr);

    ScrubPreview* preview() const { return m_bound.data(); }
    void setPreview(ScrubPreview* preview);
    // The rectangle the image is drawn in, in item coordinates; empty when nothing is drawn.
    static QRectF fittedRect(const QSizeF& m_image, const QSizeF& item);

signals:
    void previewChanged();

protected:
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData* data) override;

private:
    QPointer<ScrubPreview> m_bound;
    QMetaObject::Connection m_connection;
    QImage m_image;
    qint64 m_textureKey = 0;
};

} // namespace tesk
