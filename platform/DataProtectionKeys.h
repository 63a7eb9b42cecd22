#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace tesk::platform {

// Where a data-protection key is kept between runs.
class DataProtectionKeyStore {
public:
    virtual ~DataProtectionKeyStore() = default;
    // The stored key; empty when there is none or the store cannot be reached.
    virtual std::optional<QByteArray> load() = 0;
    // Keeps the key; false when the store cannot take it.
    virtual bool store(const QByteArray& key) = 0;
};

// The key in a file of its own, readable and writable by the owner only, in a
// folder that only the owner may enter.
class DataProtectionKeyFile : public DataProtectionKeyStore {
public:
    DataProtectionKeyFile(const QString& folder, const QString& purpose);

    std::optional<QByteArray> load() override;
    bool store(const QByteArray& key) override;

    QString path() const { return m_path; }
    // The per-user folder for key files: "Tesk/keys" under the user's data home.
    static QString defaultFolder();

private:
    QString m_folder;
    QString m_path;
};

// The key in the desktop's Secret Service (GNOME Keyring, KWallet), when one answers.
// Every call gives up after timeoutMs, and no call is made without a session bus.
class DataProtectionSecretService : public DataProtectionKeyStore {
public:
    DataProtectionSecretService(const QString& purpose, int timeoutMs = 3000);

    std::optional<QByteArray> load() override;
    bool store(const QByteArray& key) override;

    // Whether a session bus is there to ask at all (a cheap check that never blocks).
    static bool sessionBusPresent();

private:
    QString m_purpose;
    int m_timeoutMs;
    bool m_unreachable = false; // set after the first failed call, so later ones fail at once
};

// The key length of the sealing scheme, in bytes.
int dataProtectionKeySize();

} // namespace tesk::platform
