/*
 * Asks Windows for the packages of a family and then for each one's install path, using the
 * system's pattern of one call for the size and a second for the data. A failure while listing the
 * family gives an empty list, while a failure on one package only leaves that package out.
 */
#include "platform/AppPackages.h"

#ifdef Q_OS_WIN
#include <qt_windows.h>
#include <vector>
#endif

namespace tesk::platform {

#ifdef Q_OS_WIN
namespace {

using PackagesByFamily = LONG(WINAPI*)(PCWSTR, UINT32*, PWSTR*, UINT32*, WCHAR*);
using PathByFullName = LONG(WINAPI*)(PCWSTR, UINT32*, PWSTR);

// Bounds on what the system's answers may make us allocate.
constexpr UINT32 maxPackages = 256;
// Counted in UTF-16 units, so this allows 2 MiB of names.
constexpr UINT32 maxNameUnits = 0x100000;
constexpr UINT32 maxPathUnits = 0x8000;

} // namespace

QStringList appPackageFolders(const QString& familyName)
{
    // Looked up at run time: older systems lack them.
    HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    if (!kernel)
        return {};
    const auto byFamily = reinterpret_cast<PackagesByFamily>(GetProcAddress(kernel, "GetPackagesByPackageFamily"));
    const auto pathOf = reinterpret_cast<PathByFullName>(GetProcAddress(kernel, "GetPackagePathByFullName"));
    if (!byFamily || !pathOf)
        return {};
    const std::wstring family = familyName.toStdWString();
    UINT32 count = 0;
    UINT32 nameUnits = 0;
    // With no buffers given, the "too small" error is the answer hoped for, as it comes with the
    // needed sizes. A family without packages reports success instead and ends here with an empty
    // list.
    if (byFamily(family.c_str(), &count, nullptr, &nameUnits, nullptr) != ERROR_INSUFFICIENT_BUFFER
        || count > maxPackages || nameUnits > maxNameUnits)
        return {};
    // The pointers in `names` point into `buffer`, so both must live until the loop ends.
    std::vector<PWSTR> names(count);
    std::vector<WCHAR> buffer(nameUnits);
    if (byFamily(family.c_str(), &count, names.data(), &nameUnits, buffer.data()) != ERROR_SUCCESS || count == 0)
        return {};
    QStringList folders;
    // The second call may rewrite `count`; the size test keeps the index inside the array
    // allocated for the first answer.
    for (UINT32 i = 0; i < count && i < names.size(); ++i) {
        UINT32 length = 0;
        if (pathOf(names[i], &length, nullptr) != ERROR_INSUFFICIENT_BUFFER || length > maxPathUnits)
            continue;
        // The extra zeroed unit keeps the text terminated for fromWCharArray, which reads up to
        // the first zero.
        std::vector<WCHAR> path(length + 1, 0);
        if (pathOf(names[i], &length, path.data()) != ERROR_SUCCESS)
            continue;
        folders.append(QString::fromWCharArray(path.data()));
    }
    return folders;
}
#else
QStringList appPackageFolders(const QString&)
{
    return {};
}
#endif

} // namespace tesk::platform
