#pragma once

#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>

namespace tesk::platform {

// Seals small secrets (such as the saved sign-in) so that only the current user
// can read them back. Each platform has its own back end; callers see only this.
class DataProtection {
public:
    virtual ~DataProtection() = default;

    // The sealed form of plain; empty when nothing could be sealed (no key to be had).
    virtual std::optional<QByteArray> protect(const QByteArray& plain) = 0;
    // The plain bytes; empty for data sealed by someone else, tampered with or cut short.
    virtual std::optional<QByteArray> unprotect(const QByteArray& sealed) = 0;
};

// The protection of this platform for the current user. `purpose` names what is
// sealed: it labels the key, so different purposes never share one.
std::unique_ptr<DataProtection> userDataProtection(const QString& purpose);

} // namespace tesk::platform
