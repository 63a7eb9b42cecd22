/*
 * Lets an agent drive Qt objects through JSON, using their meta-object data. commandCatalog lists
 * the methods on offer and reads the current property values; runCommand finds one method by its
 * signature, converts the arguments, calls it and reports the outcome. Both apply the same tests
 * to a method, so the catalog and the runner must be changed together. File arguments are resolved
 * by agentUrl and confined to the session folder or the attached files before the call. A request
 * turned down gets "ok" false and a code in "error".
 */
#include "editor/Agent/CommandRunner.h"

#include "agent/SessionFiles.h"

#include <QDir>
#include <QJsonArray>
#include <QMetaProperty>
#include <QVariant>
#include <array>
#include <vector>

namespace tesk::automation {

namespace {

// Ten is also the number of arguments QMetaMethod::invoke takes in this form. The call in
// runCommand writes out all ten slots, so this number and that call belong together.
constexpr int parameterLimit = 10;

const QString okKey = QStringLiteral("ok");
const QString errorKey = QStringLiteral("error");
const QString resultKey = QStringLiteral("result");
const QString noteKey = QStringLiteral("note");

QJsonObject refusal(const char* code)
{
    return {{okKey, false}, {errorKey, QLatin1String(code)}};
}

// The user signs in by hand; these are never offered to the agent.
bool signInMethod(const QString& target, const QMetaMethod& method)
{
    static const std::array<QByteArray, 4> names
        = {"login", "requestCode", "requestBindingEmail", "verifyBindingEmail"};
    return target == QLatin1String("account") && std::find(names.cbegin(), names.cend(), method.name()) != names.cend();
}

bool exportMethod(const QMetaMethod& method)
{
    static const std::array<QByteArray, 5> names
        = {"exportVideo", "exportTimeline", "exportSelection", "exportSelectedAudio", "exportSubtitles"};
    return std::find(names.cbegin(), names.cend(), method.name()) != names.cend();
}

// A text parameter that names a file: its name's last word is one of these.
bool pathParameter(const QByteArray& name)
{
    // Finds the last capital letter and compares the word from there on: "sourcePath" gives "path"
    // and matches, "pathLabel" gives "label" and does not. A name without capitals, such as
    // "files", is compared whole.
    qsizetype start = 0;
    for (qsizetype i = 1; i < name.size(); ++i) {
        if (QChar::isUpper(uchar(name.at(i))))
            start = i;
    }
    const QByteArray last = name.mid(start).toLower();
    static const std::array<QByteArray, 14> words = {"file", "files", "folder", "folders", "path", "paths", "url",
        "urls", "source", "sources", "directory", "directories", "dir", "dirs"};
    return std::find(words.cbegin(), words.cend(), last) != words.cend();
}

// Whether the agent may hand this URL to the editor: nothing at all, or a local file in the
// session folder or attached. Web URLs never pass.
bool confinedUrl(const QUrl& url, const CommandContext& context)
{
    if (url.isEmpty())
        return true;
    // The scheme is tested first because toLocalFile returns an empty string for a URL that is not
    // a file.
    return url.isLocalFile()
        && sessionfiles::agentMayName(url.toLocalFile(), context.sessionFolder, context.attachedFiles);
}

// A text that names a file: empty, or an absolute path (or file URL) the agent may name.
bool confinedText(const QString& text, const CommandContext& context)
{
    if (text.isEmpty())
        return true;
    const QUrl url(text, QUrl::TolerantMode);
    const QString path = url.isLocalFile() ? url.toLocalFile() : text;
    // A relative path is refused here, unlike in agentUrl: the text reaches the method as it was
    // sent, so nothing would tie it to the session folder.
    return QDir::isAbsolutePath(path) && sessionfiles::agentMayName(path, context.sessionFolder, context.attachedFiles);
}

// A null `error` means `value` is ready to pass on. Otherwise `error` is a string literal used as
// the refusal code, and `value` is empty.
struct Converted {
    QVariant value;
    const char* error = nullptr;
};

Converted convertArgument(
    const QJsonValue& argument, QMetaType type, const QByteArray& name, const CommandContext& context)
{
    // Resolving comes before the check, so the path that is judged is the same one the method
    // receives.
    const auto urlOf = [&](const QString& text) -> std::optional<QUrl> {
        std::optional<QUrl> url = agentUrl(text, context.sessionFolder);
        if (!url || !confinedUrl(*url, context))
            return std::nullopt;
        return url;
    };
    // One refused member refuses the whole list, so a method never gets part of the files it was
    // asked to take.
    if (type == QMetaType::fromType<QList<QUrl>>()) {
        QList<QUrl> urls;
        for (const QJsonValue& member : argument.toArray()) {
            const std::optional<QUrl> url = urlOf(member.toString());
            if (!url)
                return {{}, "path_must_be_inside_session"};
            urls.append(*url);
        }
        return {QVariant::fromValue(urls)};
    }
    if (type == QMetaType::fromType<QUrl>()) {
        const std::optional<QUrl> url = urlOf(argument.toString());
        if (!url)
            return {{}, "path_must_be_inside_session"};
        return {QVariant::fromValue(*url)};
    }
    QVariant value = argument.toVariant();
    if (type == QMetaType::fromType<QVariant>())
        return {value};
    // Converts in place. The call later reads the value through an untyped pointer as the declared
    // parameter type, so the variant must hold exactly that type by then.
    if (!value.convert(type))
        return {{}, "argument_type"};
    if (pathParameter(name)) {
        const QStringList texts = type == QMetaType::fromType<QString>() ? QStringList{value.toString()}
            : type == QMetaType::fromType<QStringList>()                 ? value.toStringList()
                                                                         : QStringList();
        for (const QString& text : texts) {
            if (!confinedText(text, context))
                return {{}, "path_must_be_inside_session"};
        }
    }
    return {value};
}

// A target whose object is null counts as unknown, so callers may use `object` without testing it.
// The result points into `targets` and is valid only while that list is unchanged.
const CommandTarget* targetNamed(const CommandTargets& targets, const QString& name)
{
    for (const CommandTarget& target : targets) {
        if (target.name == name && target.object)
            return &target;
    }
    return nullptr;
}

QJsonObject writeProperty(QObject* object, const QJsonObject& request)
{
    const QMetaObject* meta = object->metaObject();
    const int index = meta->indexOfProperty(request.value(QStringLiteral("property")).toString().toUtf8().constData());
    if (index < 0)
        return refusal("unknown_property");
    const QMetaProperty property = meta->property(index);
    // The tests below run from left to right and convert `value` on the way, so write() is reached
    // only for a writable property and with a value of its type.
    QVariant value = request.value(QStringLiteral("value")).toVariant();
    // An invalid value would reset the property rather than set it.
    if (!property.isWritable() || !value.isValid()
        || (property.metaType() != QMetaType::fromType<QVariant>() && !value.convert(property.metaType()))
        || !property.write(object, value))
        return refusal("property_not_writable_or_invalid");
    return {{okKey, true}};
}

} // namespace

QObject* targetFor(const CommandTargets& targets, const QString& name)
{
    const CommandTarget* target = targetNamed(targets, name);
    return target ? target->object : nullptr;
}

// Accepts public slots and invokable methods alike. Pointer parameters are refused because JSON
// has no way to carry one.
bool callable(const QMetaMethod& method)
{
    if (method.access() != QMetaMethod::Public || method.methodType() == QMetaMethod::Signal
        || method.parameterCount() > parameterLimit)
        return false;
    const QList<QByteArray> types = method.parameterTypes();
    return std::none_of(types.cbegin(), types.cend(), [](const QByteArray& type) { return type.contains('*'); });
}

QJsonObject commandCatalog(const CommandTargets& targets)
{
    QJsonArray commands;
    QJsonObject state;
    for (const CommandTarget& target : targets) {
        // A target without an object is left out of both `commands` and `state`.
        if (!target.object)
            continue;
        const QMetaObject* meta = target.object->metaObject();
        // Starting at methodOffset leaves out what the class inherits, such as QObject's
        // deleteLater. A method with default arguments is listed once for each length it can be
        // called with, since Qt records every shorter form as its own method.
        for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
            const QMetaMethod method = meta->method(i);
            if (!callable(method) || signInMethod(target.name, method) || !target.allowed.contains(method.name()))
                continue;
            QJsonArray parameters;
            const QList<QByteArray> names = method.parameterNames();
            const QList<QByteArray> types = method.parameterTypes();
            for (qsizetype p = 0; p < types.size(); ++p) {
                parameters.append(QJsonObject{{QStringLiteral("name"), QString::fromUtf8(names.value(p))},
                    {QStringLiteral("type"), QString::fromUtf8(types.at(p))}});
            }
            commands.append(QJsonObject{
                {QStringLiteral("target"), target.name},
                {QStringLiteral("method"), QString::fromUtf8(method.methodSignature())},
                {QStringLiteral("parameters"), parameters},
                {QStringLiteral("returns"), QString::fromUtf8(method.typeName())},
            });
        }
        // Reading runs each property's getter now, so the values are as fresh as this call.
        // Inherited properties and pointer types are left out.
        QJsonObject values;
        for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
            const QMetaProperty property = meta->property(i);
            if (!property.isReadable() || QByteArray(property.typeName()).contains('*'))
                continue;
            values.insert(QString::fromUtf8(property.name()), QJsonValue::fromVariant(property.read(target.object)));
        }
        state.insert(target.name, values);
    }
    return {
        {okKey, true},
        {QStringLiteral("commands"), commands},
        {QStringLiteral("state"), state},
        {noteKey,
            QStringLiteral("Methods use their exact signatures and ordered JSON args. Read current state before "
                           "editing; indices may change. Use setProperty only for writable properties. "
                           "Selection-based commands act on the current selection. Async jobs report progress in "
                           "state.clipOperations, subtitleTasks, animation.jobs and export.")},
    };
}

// Gives no value in just one case, a relative path without a session folder. It only resolves;
// whether the agent may use the result is decided by confinedUrl.
std::optional<QUrl> agentUrl(const QString& text, const QString& sessionFolder)
{
    if (text.isEmpty())
        return QUrl();
    const QUrl url(text, QUrl::TolerantMode);
    // "C:/clips/a.mp4" parses as a URL with the scheme "c". A scheme of one letter is therefore
    // taken as a Windows drive, and the text as a path.
    const bool driveLetter = url.scheme().size() == 1;
    if (!url.isRelative() && !driveLetter)
        return url;
    if (driveLetter || QDir::isAbsolutePath(text))
        return QUrl::fromLocalFile(text);
    // The agent works in the session folder and is told to use it.
    if (sessionFolder.isEmpty())
        return std::nullopt;
    // cleanPath folds ".." away: with the session folder "/s", "x/../a.mp4" becomes "/s/a.mp4" and
    // "../b.mp4" becomes "/b.mp4", which confinedUrl then judges by its real place.
    return QUrl::fromLocalFile(QDir::cleanPath(QDir(sessionFolder).filePath(text)));
}

QJsonObject runCommand(const CommandTargets& targets, const QJsonObject& request, const CommandContext& context)
{
    if (!context.editing)
        return refusal("no_open_project");
    const QJsonValue targetValue = request.value(QStringLiteral("target"));
    const QString targetName = targetValue.isString() ? targetValue.toString() : QStringLiteral("editor");
    const CommandTarget* target = targetNamed(targets, targetName);
    if (!target)
        return refusal("unknown_target");
    QObject* object = target->object;
    // A request with a "property" member is a write, and its "method" and "args" are ignored.
    if (request.contains(QStringLiteral("property")))
        return writeProperty(object, request);

    const QMetaObject* meta = object->metaObject();
    // The lookup needs the full signature as the catalog prints it, such as "name(int)"; a bare
    // name is not found. That gives -1, which the comparison below refuses together with inherited
    // methods.
    const int index = meta->indexOfMethod(request.value(QStringLiteral("method")).toString().toUtf8().constData());
    if (index < meta->methodOffset())
        return refusal("unknown_command_use_catalog");
    const QMetaMethod method = meta->method(index);
    // Comes before the allowed test so that the agent learns the user must sign in, rather than
    // that the command is unsupported.
    if (signInMethod(targetName, method))
        return refusal("user_authentication_required");
    if (!callable(method) || !target->allowed.contains(method.name()))
        return refusal("unsupported_command");
    const QJsonArray args = request.value(QStringLiteral("args")).toArray();
    // The count must match exactly; a default argument is left out by naming the shorter
    // signature. Absent "args" read as an empty list, which suits a method without parameters.
    if (args.size() != method.parameterCount())
        return refusal("argument_count");

    // Owns the converted arguments during the call. It is filled completely before pointers into
    // it are taken, because growing would move the values. A failed conversion returns from this
    // loop, before anything has been invoked.
    std::vector<QVariant> values;
    values.reserve(size_t(args.size()));
    const QList<QByteArray> names = method.parameterNames();
    for (int i = 0; i < method.parameterCount(); ++i) {
        Converted converted = convertArgument(args.at(i), method.parameterMetaType(i), names.value(i), context);
        if (converted.error) {
            QJsonObject result = refusal(converted.error);
            if (qstrcmp(converted.error, "argument_type") == 0)
                result.insert(QStringLiteral("index"), i);
            return result;
        }
        values.push_back(std::move(converted.value));
    }

    const QMetaType returnType = method.returnMetaType();
    const bool returnsVoid = returnType.id() == QMetaType::Void;
    // invoke writes the result into existing storage, so the variant starts with a default value
    // of the return type.
    QVariant returned = returnsVoid ? QVariant() : QVariant(returnType);
    const bool exporting = targetName == QLatin1String("editor") && exportMethod(method);
    // Read before the call, so that a verification already under way is not mistaken for one this
    // request started.
    const bool verifyingBefore = exporting && context.exportVerifying && context.exportVerifying();

    // The type names stay alive for the call: the arguments only point at them.
    const QList<QByteArray> typeNames = method.parameterTypes();
    // Slots beyond the last argument stay default-constructed, which invoke takes as the end of
    // the list.
    std::array<QGenericArgument, parameterLimit> arguments;
    for (size_t i = 0; i < values.size(); ++i) {
        // A QVariant parameter takes the variant itself; every other one the value it holds.
        const bool variant = method.parameterMetaType(int(i)) == QMetaType::fromType<QVariant>();
        arguments[i] = QGenericArgument(typeNames.at(qsizetype(i)).constData(),
            variant ? static_cast<const void*>(&values[i]) : values[i].constData());
    }
    const QGenericReturnArgument back
        = returnsVoid ? QGenericReturnArgument() : QGenericReturnArgument(method.typeName(), returned.data());
    // A direct connection runs the method on this thread before invoke returns, so the pointers
    // are still good and `returned` is filled.
    const bool called = method.invoke(object, Qt::DirectConnection, back, arguments[0], arguments[1], arguments[2],
        arguments[3], arguments[4], arguments[5], arguments[6], arguments[7], arguments[8], arguments[9]);

    // An export is judged by the verification state, not by the method's return value. Not
    // verifying before and verifying after means accepted; verifying already before, or still not
    // after, gives "export_request_not_accepted". A callback that was not supplied counts as a no.
    if (exporting && called) {
        if (!context.signedIn || !context.signedIn())
            return refusal("user_authentication_required");
        if (verifyingBefore || !context.exportVerifying || !context.exportVerifying())
            return refusal("export_request_not_accepted");
        return {{okKey, true}, {resultKey, true},
            {noteKey,
                QStringLiteral("Awaiting online session verification. Inspect editor.exportVerifying and export "
                               "job state before reporting completion.")}};
    }
    // A method that returns bool reports its own success: false gives "ok" false even though the
    // call went through. For other return types "ok" says only that the call was made.
    bool ok = called;
    if (called && returnType == QMetaType::fromType<bool>())
        ok = returned.toBool();
    return {
        {okKey, ok},
        {resultKey, returnsVoid ? QJsonValue() : QJsonValue::fromVariant(returned)},
        {noteKey,
            returnsVoid ? QStringLiteral("Command dispatched. Inspect state/job progress to verify completion.")
                        : QString()},
    };
}

} // namespace tesk::automation
