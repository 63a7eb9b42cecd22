#pragma once

#include "platform/DataProtection.h"
#include "platform/DataProtectionKeys.h"

#include <memory>
#include <vector>

namespace tesk::platform {

// Seals with libsodium's secretbox (XSalsa20-Poly1305) under one random key per
// user and purpose. The key is read from the first store that holds one; a new
// key goes to the first store that takes it.
// Sealed layout: "TDP1", 24 bytes of nonce, then the authenticated ciphertext.
class SodiumDataProtection : public DataProtection {
public:
    explicit SodiumDataProtection(std::vector<std::unique_ptr<DataProtectionKeyStore>> stores);
    ~SodiumDataProtection() override;

    std::optional<QByteArray> protect(const QByteArray& plain) override;
    std::optional<QByteArray> unprotect(const QByteArray& sealed) override;

private:
    bool haveKey(bool create);

    std::vector<std::unique_ptr<DataProtectionKeyStore>> m_stores;
    QByteArray m_key;
};

} // namespace tesk::platform
