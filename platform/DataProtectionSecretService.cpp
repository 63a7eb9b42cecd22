#if !defined(_WIN32) // the Windows build has a back end of its own

#include "platform/DataProtectionKeys.h"

#include <QFileInfo>
#include <mutex>

// GLib's headers use the word that Qt defines as a keyword macro.
#pragma push_macro("signals")
#undef signals
#include <libsecret/secret.h>
#pragma pop_macro("signals")

namespace tesk::platform {

namespace {

const SecretSchema* keySchema()
{
    static const SecretSchema schema = [] {
        SecretSchema s{};
        s.name = "org.tesk.DataProtection";
        s.flags = SECRET_SCHEMA_NONE;
        s.attributes[0].name = "purpose";
        s.attributes[0].type = SECRET_SCHEMA_ATTRIBUTE_STRING;
        return s;
    }();
    return &schema;
}

struct PendingCall {
    bool done = false;
    gchar* password = nullptr;
    gboolean stored = FALSE;
    GError* error = nullptr;
};

// Runs one asynchronous libsecret call on a private main context and gives up
// (cancels it) after timeoutMs, so a silent or absent service never hangs the caller.
template <typename Start> PendingCall runBounded(int timeoutMs, Start start)
{
    static std::mutex mutex;
    static GMainContext* context = g_main_context_new(); // kept: libsecret's shared proxy stays bound to it
    std::lock_guard<std::mutex> lock(mutex);
    PendingCall call;
    g_main_context_push_thread_default(context);
    GCancellable* cancellable = g_cancellable_new();
    GSource* timeout = g_timeout_source_new(guint(timeoutMs));
    g_source_set_callback(
        timeout,
        [](gpointer data) -> gboolean {
            g_cancellable_cancel(G_CANCELLABLE(data));
            return G_SOURCE_REMOVE;
        },
        cancellable, nullptr);
    g_source_attach(timeout, context);
    start(cancellable, &call);
    while (!call.done)
        g_main_context_iteration(context, TRUE);
    g_source_destroy(timeout);
    g_source_unref(timeout);
    g_object_unref(cancellable);
    g_main_context_pop_thread_default(context);
    return call;
}

} // namespace

DataProtectionSecretService::DataProtectionSecretService(const QString& purpose, int timeoutMs)
    : m_purpose(purpose)
    , m_timeoutMs(timeoutMs)
{
}

bool DataProtectionSecretService::sessionBusPresent()
{
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return true;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/bus"));
}

std::optional<QByteArray> DataProtectionSecretService::load()
{
    if (m_unreachable || !sessionBusPresent())
        return std::nullopt;
    const QByteArray purpose = m_purpose.toUtf8();
    PendingCall call = runBounded(m_timeoutMs, [&](GCancellable* cancellable, PendingCall* pending) {
        secret_password_lookup(
            keySchema(), cancellable,
            [](GObject*, GAsyncResult* result, gpointer data) {
                auto* done = static_cast<PendingCall*>(data);
                done->password = secret_password_lookup_finish(result, &done->error);
                done->done = true;
            },
            pending, "purpose", purpose.constData(), nullptr);
    });
    if (call.error) {
        m_unreachable = true;
        g_error_free(call.error);
    }
    if (!call.password)
        return std::nullopt;
    QByteArray key = QByteArray::fromBase64(QByteArray(call.password));
    secret_password_free(call.password);
    if (key.size() != dataProtectionKeySize())
        return std::nullopt;
    return key;
}

bool DataProtectionSecretService::store(const QByteArray& key)
{
    if (m_unreachable || !sessionBusPresent())
        return false;
    const QByteArray purpose = m_purpose.toUtf8();
    const QByteArray label = "Tesk key: " + purpose;
    QByteArray encoded = key.toBase64();
    PendingCall call = runBounded(m_timeoutMs, [&](GCancellable* cancellable, PendingCall* pending) {
        secret_password_store(
            keySchema(), SECRET_COLLECTION_DEFAULT, label.constData(), encoded.constData(), cancellable,
            [](GObject*, GAsyncResult* result, gpointer data) {
                auto* done = static_cast<PendingCall*>(data);
                done->stored = secret_password_store_finish(result, &done->error);
                done->done = true;
            },
            pending, "purpose", purpose.constData(), nullptr);
    });
    encoded.fill('\0');
    if (call.error) {
        m_unreachable = true;
        g_error_free(call.error);
    }
    return call.stored;
}

} // namespace tesk::platform

#endif
