pragma Singleton
import QtQml

// The objects the program hands the windows of an engine, set once before a window loads
// (app/ProgramObjects.h): the controller, the interface language, the start-up updater (the
// splash's engine only) and the version. Null (empty) where an engine is not given one.
QtObject {
    property var editor: null
    property var i18n: null
    property var startup: null
    property string appVersion: ""
    // Each settings key's type, default and bounds, read once from the controller (Controls/SettingSchema.js
    // looks keys up in it).
    readonly property var settingSchema: editor ? editor.settingSchema() : ({})
}
