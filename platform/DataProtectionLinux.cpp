#include "platform/DataProtection.h"
#include "platform/DataProtectionSodium.h"

#if !defined(_WIN32) // the Windows build has a back end of its own

namespace tesk::platform {

std::unique_ptr<DataProtection> userDataProtection(const QString& purpose)
{
    // The desktop's keyring when it answers, else a private key file; an existing
    // key is read from wherever it already is.
    std::vector<std::unique_ptr<DataProtectionKeyStore>> stores;
    if (DataProtectionSecretService::sessionBusPresent())
        stores.push_back(std::make_unique<DataProtectionSecretService>(purpose));
    stores.push_back(std::make_unique<DataProtectionKeyFile>(DataProtectionKeyFile::defaultFolder(), purpose));
    return std::make_unique<SodiumDataProtection>(std::move(stores));
}

} // namespace tesk::platform

#endif
