/*
 * Seals bytes with a key held per user and purpose, opens them again, and checks when that must
 * fail. Keys come from a list of stores, here a key file or a secret service on the session bus.
 * Sealing may create or replace a key, while opening only reads one, so several tests seal first
 * to make sure a key exists. The tests rely on environment variables for their folders and on
 * having no session bus at the start.
 */
#include "platform/DataProtection.h"
#include "platform/DataProtectionKeys.h"
#include "platform/DataProtectionSodium.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tesk::platform;

namespace {

// Sample JSON with easily recognised words, so the round trip test can search the sealed bytes for
// them.
const QByteArray secret = R"({"accessToken":"tok-2c81f0","serviceToken":"svc-77aa01"})";

// Uses a single key file and a fixed purpose, so the folder alone decides which key is used. Two
// objects on the same folder share a key.
std::unique_ptr<SodiumDataProtection> withKeyFolder(const QString& folder)
{
    std::vector<std::unique_ptr<DataProtectionKeyStore>> stores;
    stores.push_back(std::make_unique<DataProtectionKeyFile>(folder, QStringLiteral("test purpose")));
    return std::make_unique<SodiumDataProtection>(std::move(stores));
}

QFileDevice::Permissions modeBits(const QString& path)
{
    // Owner, group and others; the "user" bits only repeat the owner's for our own files.
    return QFileInfo(path).permissions() & QFileDevice::Permissions(0x7077);
}

TEST(DataProtection, RoundTripHidesThePlainBytes)
{
    auto protection = userDataProtection(QStringLiteral("round trip"));
    const std::optional<QByteArray> sealed = protection->protect(secret);
    ASSERT_TRUE(sealed.has_value());
    EXPECT_FALSE(sealed->contains("tok-2c81f0"));
    EXPECT_FALSE(sealed->contains("accessToken"));
    // Also rules out that the bytes were merely encoded as Base64.
    EXPECT_FALSE(sealed->contains(secret.toBase64()));
    EXPECT_EQ(protection->unprotect(*sealed), secret);

    // Sealing twice gives different bytes (a fresh nonce each time); both open.
    const std::optional<QByteArray> again = protection->protect(secret);
    ASSERT_TRUE(again.has_value());
    EXPECT_NE(*again, *sealed);
    EXPECT_EQ(protection->unprotect(*again), secret);

    // Empty input is still sealed to a value, and opens to an empty array, which is not the same
    // as the missing value that reports a failure.
    const std::optional<QByteArray> empty = protection->protect(QByteArray());
    ASSERT_TRUE(empty.has_value());
    EXPECT_EQ(protection->unprotect(*empty), QByteArray());

    // A new object of the same user and purpose reads it back (the key persists).
    EXPECT_EQ(userDataProtection(QStringLiteral("round trip"))->unprotect(*sealed), secret);
}

TEST(DataProtection, TamperedOrTruncatedDataFailsCleanly)
{
    auto protection = userDataProtection(QStringLiteral("tamper"));
    const QByteArray sealed = protection->protect(secret).value();
    // Flips the lowest bit of one byte at a time, each time from a fresh copy, so every position
    // in the sealed data has to be covered by the check.
    for (qsizetype at = 0; at < sealed.size(); ++at) {
        QByteArray changed = sealed;
        changed[at] = char(changed[at] ^ 0x01);
        EXPECT_FALSE(protection->unprotect(changed).has_value()) << "byte " << at;
    }
    // Covers nothing at all, a few short prefixes and data that lacks just its last byte. One byte
    // too many and plain text that was never sealed are refused as well.
    for (qsizetype length : {qsizetype(0), qsizetype(3), qsizetype(4), qsizetype(43), sealed.size() - 1})
        EXPECT_FALSE(protection->unprotect(sealed.left(length)).has_value()) << "length " << length;
    EXPECT_FALSE(protection->unprotect(sealed + "x").has_value());
    EXPECT_FALSE(protection->unprotect(secret).has_value());
}

TEST(DataProtection, PurposesAndUsersDoNotShareKeys)
{
    const QByteArray sealed = userDataProtection(QStringLiteral("first"))->protect(secret).value();
    EXPECT_FALSE(userDataProtection(QStringLiteral("second"))->unprotect(sealed).has_value());

    // Another user's key (another key folder) cannot open it either.
    QTemporaryDir otherHome;
    ASSERT_TRUE(otherHome.isValid());
    auto mine = withKeyFolder(QDir(qEnvironmentVariable("TESK_TEST_TMP")).filePath(QStringLiteral("my-keys")));
    auto theirs = withKeyFolder(otherHome.filePath(QStringLiteral("keys")));
    const QByteArray minesealed = mine->protect(secret).value();
    // Sealing something first gives the other folder a key. The refusal below then comes from a
    // wrong key and not from a missing one.
    ASSERT_TRUE(theirs->protect("anything").has_value());
    EXPECT_FALSE(theirs->unprotect(minesealed).has_value());
    EXPECT_EQ(mine->unprotect(minesealed), secret);
}

TEST(DataProtection, KeyFileIsPrivateToItsOwner)
{
    // With a session bus present the key might be kept by the secret service, and the key file
    // examined below would not have to exist.
    ASSERT_FALSE(DataProtectionSecretService::sessionBusPresent()) << "tests run without a session bus";
    auto protection = userDataProtection(QStringLiteral("TESK account"));
    // This first seal is what creates the folder and the key file.
    ASSERT_TRUE(protection->protect(secret).has_value());

    const QString folder = DataProtectionKeyFile::defaultFolder();
    EXPECT_TRUE(folder.startsWith(qEnvironmentVariable("XDG_DATA_HOME"))) << folder.toStdString();
    DataProtectionKeyFile keyFile(folder, QStringLiteral("TESK account"));
    ASSERT_TRUE(QFileInfo::exists(keyFile.path())) << keyFile.path().toStdString();
    EXPECT_EQ(QFileInfo(keyFile.path()).size(), dataProtectionKeySize());
    EXPECT_EQ(modeBits(keyFile.path()), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // The folder needs the execute bit as well, since its owner could not reach files in it
    // otherwise.
    EXPECT_EQ(modeBits(folder), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST(DataProtection, OpeningNeverCreatesAKey)
{
    const QString folder = QDir(qEnvironmentVariable("TESK_TEST_TMP")).filePath(QStringLiteral("no-key-yet"));
    auto protection = withKeyFolder(folder);
    // Sealed under another folder's key, so the data itself is well formed and opening gets as far
    // as asking for a key.
    QByteArray foreign = withKeyFolder(folder + QStringLiteral("-other"))->protect(secret).value();
    EXPECT_FALSE(protection->unprotect(foreign).has_value());
    // Not even the folder may appear: a key made while opening could never open older data.
    EXPECT_FALSE(QFileInfo::exists(folder));
}

TEST(DataProtection, DamagedKeyFileIsReplacedOnTheNextSeal)
{
    const QString folder = QDir(qEnvironmentVariable("TESK_TEST_TMP")).filePath(QStringLiteral("damaged"));
    DataProtectionKeyFile keyFile(folder, QStringLiteral("test purpose"));
    // QFile creates a file but not its parent folders, so the folder has to exist first.
    QDir().mkpath(folder);
    {
        // The scope closes the file, which flushes the bytes before load() reads them.
        QFile file(keyFile.path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("short");
    }
    // Five bytes are not the size of a key, so they count as no key at all, and the next seal
    // writes a full one in their place.
    EXPECT_FALSE(keyFile.load().has_value());
    auto protection = withKeyFolder(folder);
    const QByteArray sealed = protection->protect(secret).value();
    EXPECT_EQ(QFileInfo(keyFile.path()).size(), dataProtectionKeySize());
    // A new object reads the key from disk, which shows that the replacement was stored and not
    // just held in memory.
    EXPECT_EQ(withKeyFolder(folder)->unprotect(sealed), secret);
}

// With an empty list of stores there is nowhere to get a key from, and protect() must report that
// instead of returning unsealed data.
TEST(DataProtection, NoKeyStoreMeansNoSealing)
{
    SodiumDataProtection protection({});
    EXPECT_FALSE(protection.protect(secret).has_value());
}

TEST(DataProtection, UnreachableSecretServiceFailsFastAndFallsBackToTheKeyFile)
{
    // A bus address that leads nowhere: every call fails at once instead of waiting.
    const QByteArray nowhere
        = "unix:path=" + QDir(qEnvironmentVariable("TESK_TEST_TMP")).filePath(QStringLiteral("no-bus")).toUtf8();
    // The variable holds for the whole process, and the earlier check for a session bus expects it
    // to be absent, so it is removed again below.
    qputenv("DBUS_SESSION_BUS_ADDRESS", nowhere);
    EXPECT_TRUE(DataProtectionSecretService::sessionBusPresent());
    DataProtectionSecretService service(QStringLiteral("fallback"), 1000);
    EXPECT_FALSE(service.load().has_value());
    EXPECT_FALSE(service.store(QByteArray(dataProtectionKeySize(), 'k')));

    auto protection = userDataProtection(QStringLiteral("fallback"));
    const std::optional<QByteArray> sealed = protection->protect(secret);
    // Removed before the ASSERT, which would leave the function early on failure and keep the
    // variable set for later tests.
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    ASSERT_TRUE(sealed.has_value());
    EXPECT_TRUE(QFileInfo::exists(DataProtectionKeyFile(DataProtectionKeyFile::defaultFolder(), "fallback").path()));
    // The bus variable is gone by now, yet the data still opens, because the key was kept in the
    // key file.
    EXPECT_EQ(userDataProtection(QStringLiteral("fallback"))->unprotect(*sealed), secret);
}

} // namespace
