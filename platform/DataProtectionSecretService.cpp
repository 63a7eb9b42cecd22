// The Linux back end. Its Windows counterpart (the data protection API) is not written yet, so
// the tree does not build for Windows.
#if !defined(_WIN32)

#include "platform/DataProtectionKeys.h"

#include <QFileInfo>
#include <memory>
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

// One libsecret call. When the caller gives up waiting, the call is abandoned and
// frees itself once its callback finally runs.
struct PendingCall {
    bool done = false;
    bool abandoned = false;
    gchar* password = nullptr;
    gboolean stored = FALSE;
    GError* error = nullptr;

    ~PendingCall()
    {
        if (password)
            secret_password_free(password);
        if (error)
            g_error_free(error);
    }

    void finish()
    {
        done = true;
        if (abandoned)
            delete this;
    }
};

struct Deadline {
    GCancellable* cancellable = nullptr;
    bool passed = false;
};

// Runs one asynchronous libsecret call on a private main context: it is cancelled
// after timeoutMs and given up for lost after twice that, so a silent or absent
// service never hangs the caller. Null when the call was given up.
template <typename Start> std::unique_ptr<PendingCall> runBounded(int timeoutMs, Start start)
{
    static std::mutex mutex;
    static GMainContext* context = g_main_context_new(); // kept: libsecret's shared proxy stays bound to it
    std::lock_guard<std::mutex> lock(mutex);
    auto* call = new PendingCall;
    Deadline deadline;
    g_main_context_push_thread_default(context);
    deadline.cancellable = g_cancellable_new();
    GSource* cancelAt = g_timeout_source_new(guint(timeoutMs));
    g_source_set_callback(
        cancelAt,
        [](gpointer data) -> gboolean {
            g_cancellable_cancel(G_CANCELLABLE(data));
            return G_SOURCE_REMOVE;
        },
        deadline.cancellable, nullptr);
    g_source_attach(cancelAt, context);
    GSource* giveUpAt = g_timeout_source_new(guint(timeoutMs) * 2);
    g_source_set_callback(
        giveUpAt,
        [](gpointer data) -> gboolean {
            static_cast<Deadline*>(data)->passed = true;
            return G_SOURCE_REMOVE;
        },
        &deadline, nullptr);
    g_source_attach(giveUpAt, context);
    start(deadline.cancellable, call);
    while (!call->done && !deadline.passed)
        g_main_context_iteration(context, TRUE);
    for (GSource* source : {cancelAt, giveUpAt}) {
        g_source_destroy(source);
        g_source_unref(source);
    }
    g_object_unref(deadline.cancellable);
    g_main_context_pop_thread_default(context);
    if (!call->done) {
        call->abandoned = true;
        return nullptr;
    }
    return std::unique_ptr<PendingCall>(call);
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
    std::unique_ptr<PendingCall> call = runBounded(m_timeoutMs, [&](GCancellable* cancellable, PendingCall* pending) {
        secret_password_lookup(
            keySchema(), cancellable,
            [](GObject*, GAsyncResult* result, gpointer data) {
                auto* done = static_cast<PendingCall*>(data);
                done->password = secret_password_lookup_finish(result, &done->error);
                done->finish();
            },
            pending, "purpose", purpose.constData(), nullptr);
    });
    if (!call || call->error) {
        m_unreachable = true;
        return std::nullopt;
    }
    if (!call->password)
        return std::nullopt; // the service answers but holds no key yet
    QByteArray key = QByteArray::fromBase64(QByteArray(call->password));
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
    std::unique_ptr<PendingCall> call = runBounded(m_timeoutMs, [&](GCancellable* cancellable, PendingCall* pending) {
        secret_password_store(
            keySchema(), SECRET_COLLECTION_DEFAULT, label.constData(), encoded.constData(), cancellable,
            [](GObject*, GAsyncResult* result, gpointer data) {
                auto* done = static_cast<PendingCall*>(data);
                done->stored = secret_password_store_finish(result, &done->error);
                done->finish();
            },
            pending, "purpose", purpose.constData(), nullptr);
    });
    encoded.fill('\0');
    if (!call || call->error) {
        m_unreachable = true;
        return false;
    }
    return call->stored;
}

} // namespace tesk::platform

#endif
