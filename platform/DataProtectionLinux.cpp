#include "platform/DataProtection.h"
#include "platform/DataProtectionSodium.h"

// The Linux back end. Its Windows counterpart (the data protection API) is not written yet, so
// the tree does not build for Windows.
#if !defined(_WIN32)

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
