// The Linux back end. Its Windows counterpart (the data protection API) is not written yet, so
// the tree does not build for Windows.
#if !defined(_WIN32)

#include "platform/DataProtectionSodium.h"

#include <sodium.h>

namespace tesk::platform {

namespace {

constexpr char sealMagic[] = "TDP1";
// Given by hand because the array also holds a terminating zero, which is not part of the seal.
constexpr qsizetype sealMagicSize = 4;
// 4 + 24 + 16 = 44 bytes, the size of a sealed empty array and so the least that unprotect()
// accepts.
constexpr qsizetype sealOverhead = sealMagicSize + crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;

bool sodiumReady()
{
    // The static runs sodium_init once, even with several threads; it answers 1 when the library
    // was already set up, hence >= 0.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

auto bytes(QByteArray& array)
{
    return reinterpret_cast<unsigned char*>(array.data());
}

auto bytes(const QByteArray& array)
{
    return reinterpret_cast<const unsigned char*>(array.constData());
}

void wipe(QByteArray& secret)
{
    if (!secret.isEmpty())
        sodium_memzero(secret.data(), size_t(secret.size()));
    secret.clear();
}

} // namespace

int dataProtectionKeySize()
{
    return int(crypto_secretbox_KEYBYTES);
}

SodiumDataProtection::SodiumDataProtection(std::vector<std::unique_ptr<DataProtectionKeyStore>> stores)
    : m_stores(std::move(stores))
{
}

SodiumDataProtection::~SodiumDataProtection()
{
    wipe(m_key);
}

// Fills m_key from the stores in their order and keeps it, so later calls ask no store. Only
// protect() passes create: a newly made key could not open data that is already sealed.
bool SodiumDataProtection::haveKey(bool create)
{
    if (m_key.size() == dataProtectionKeySize())
        return true;
    for (const auto& store : m_stores) {
        std::optional<QByteArray> key = store->load();
        // A key of the wrong length counts as none, and the next store is asked.
        if (key && key->size() == dataProtectionKeySize()) {
            m_key = *key;
            wipe(*key);
            return true;
        }
    }
    if (!create)
        return false;
    QByteArray key(dataProtectionKeySize(), Qt::Uninitialized);
    randombytes_buf(key.data(), size_t(key.size()));
    for (const auto& store : m_stores) {
        // The new key is used only once a store has kept it; otherwise data would be sealed under
        // a key lost at exit.
        if (store->store(key)) {
            m_key = key;
            wipe(key);
            return true;
        }
    }
    wipe(key);
    return false;
}

std::optional<QByteArray> SodiumDataProtection::protect(const QByteArray& plain)
{
    if (!sodiumReady() || !haveKey(true))
        return std::nullopt;
    QByteArray sealed(sealOverhead + plain.size(), Qt::Uninitialized);
    memcpy(sealed.data(), sealMagic, sealMagicSize);
    unsigned char* nonce = bytes(sealed) + sealMagicSize;
    // A fresh nonce for each seal, as secretbox must never use one twice under the same key. It is
    // not secret and travels in front of the ciphertext.
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    if (crypto_secretbox_easy(
            nonce + crypto_secretbox_NONCEBYTES, bytes(plain), size_t(plain.size()), nonce, bytes(m_key))
        != 0)
        return std::nullopt;
    return sealed;
}

std::optional<QByteArray> SodiumDataProtection::unprotect(const QByteArray& sealed)
{
    // The length check comes first, so the subtractions below cannot go negative.
    if (sealed.size() < sealOverhead || !sealed.startsWith(QByteArrayView(sealMagic, sealMagicSize)))
        return std::nullopt;
    if (!sodiumReady() || !haveKey(false))
        return std::nullopt;
    const unsigned char* nonce = bytes(sealed) + sealMagicSize;
    const unsigned char* cipher = nonce + crypto_secretbox_NONCEBYTES;
    // Still counts the 16 authentication bytes: 54 sealed bytes leave 26 here and 10 of plain
    // text.
    const qsizetype cipherSize = sealed.size() - sealMagicSize - qsizetype(crypto_secretbox_NONCEBYTES);
    QByteArray plain(sealed.size() - sealOverhead, Qt::Uninitialized);
    // Fails when the key differs or a byte of the nonce or ciphertext was changed.
    if (crypto_secretbox_open_easy(bytes(plain), cipher, size_t(cipherSize), nonce, bytes(m_key)) != 0) {
        wipe(plain);
        return std::nullopt;
    }
    return plain;
}

} // namespace tesk::platform

#endif
