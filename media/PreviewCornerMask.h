#pragma once

#include <QQuickItem>

namespace tesk {

// Rounds the corners of the monitor picture.
// Item type of the module "Tesk.Media"; draws nothing until its renderer is built.
class PreviewCornerMask : public QQuickItem {
    Q_OBJECT
public:
    explicit PreviewCornerMask(QQuickItem* parent = nullptr);
};

} // namespace tesk
