#include "editor/EditorController.h"

#include "editor/Canvas/ColorLibrary.h"
#include "editor/Canvas/ScreenColorPicker.h"

#include <QTimer>

namespace tesk {

void EditorController::pickScreenColor()
{
    auto* session = new ScreenColorSession(this, [this](const QString& color) { emit screenColorPicked(color); });
    // The pick starts once the control that asked for it had time to close.
    QTimer::singleShot(60, Qt::PreciseTimer, session, [session] { session->start(); });
}

QStringList EditorController::customColors() const
{
    return m_userLibraries.customColors();
}

void EditorController::saveCustomColor(const QString& color, bool remove)
{
    const QString name = looks::colorName(color);
    if (name.isEmpty())
        return;
    m_userLibraries.saveCustomColors(looks::savedCustomColors(customColors(), name, remove));
    emit customColorsChanged();
}

} // namespace tesk
