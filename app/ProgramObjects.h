#pragma once

#include <QVariant>

class QObject;

class QQmlEngine;

namespace tesk {

// The objects the program hands every window of an engine (the controller `editor`, the
// language `i18n`, the start-up updater `startup`, the version `appVersion`) live on the QML
// singleton `Program` of the module "Tesk", which the windows read as `Program.editor`: a
// property the linter can see, unlike a context property. Its properties notify, so a binding
// follows a later change. Set them before the engine loads a window; false when the module's
// singleton cannot be reached (the module is not on the engine's import path).
bool setProgramProperty(QQmlEngine& engine, const char* name, const QVariant& value);
// An object stays the caller's: the engine never deletes it.
bool setProgramProperty(QQmlEngine& engine, const char* name, QObject* object);
// The user's folders the file dialogs start from, on the module's singleton `FileFolders`: `home`,
// and `videos` when the user has one (empty otherwise), as folder urls. False when the singleton
// cannot be reached.
bool setProgramFolders(QQmlEngine& engine);

} // namespace tesk
