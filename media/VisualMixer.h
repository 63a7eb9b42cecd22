#pragma once

#include <QQuickItem>

namespace tesk {

// Composes the monitor picture from the editor's layer list.
// Item type of the module "Tesk.Media"; draws nothing until its renderer is built.
class VisualMixer : public QQuickItem {
    Q_OBJECT
public:
    explicit VisualMixer(QQuickItem* parent = nullptr);
};

} // namespace tesk
