/*
 * Turns a std::error_code into text for the user: a Finnish reason found by table lookup, then the
 * system's own message in parentheses, or that message alone when no reason matches. On Windows,
 * codes of the system category are first matched by raw value against a table of native codes,
 * because some of them have no portable condition. Every code is then compared with the portable
 * table. Within each table the first matching entry wins, so duplicate texts are harmless.
 */
#include "common/os_error_text.h"

#include <array>

namespace arkistomo {
namespace {

// Pairs a portable condition with its Finnish text; several conditions may share one text.
struct Reason {
    std::errc condition;
    const char* text;
};

// Portable causes, as the standard library names them on both platforms.
constexpr std::array<Reason, 12> PORTABLE_REASONS = {{
    {std::errc::no_such_file_or_directory, "Tiedostoa tai kansiota ei löydy"},
    {std::errc::permission_denied, "Ei käyttöoikeutta"},
    {std::errc::operation_not_permitted, "Ei käyttöoikeutta"},
    {std::errc::no_space_on_device, "Levytila loppui"},
    {std::errc::read_only_file_system, "Levy on vain luku -tilassa"},
    {std::errc::filename_too_long, "Nimi tai polku on liian pitkä"},
    {std::errc::file_exists, "Samanniminen tiedosto on jo olemassa"},
    {std::errc::io_error, "Levyn luku- tai kirjoitusvirhe"},
    {std::errc::no_such_device, "Laite ei ole valmis tai se on irrotettu"},
    {std::errc::no_such_device_or_address, "Laite ei ole valmis tai se on irrotettu"},
    {std::errc::host_unreachable, "Verkkopolkua ei löydy"},
    {std::errc::network_unreachable, "Verkkopolkua ei löydy"},
}};

#ifdef _WIN32
struct WindowsReason {
    int code;
    const char* text;
};

// Windows' own codes, which the standard library does not always map to a
// portable cause (a card pulled out, a share gone, a file another program
// holds).
constexpr std::array<WindowsReason, 16> WINDOWS_REASONS = {{
    {2, "Tiedostoa tai kansiota ei löydy"},         // ERROR_FILE_NOT_FOUND
    {3, "Tiedostoa tai kansiota ei löydy"},         // ERROR_PATH_NOT_FOUND
    {5, "Ei käyttöoikeutta"},                       // ERROR_ACCESS_DENIED
    {15, "Laite ei ole valmis tai se on irrotettu"}, // ERROR_INVALID_DRIVE
    {19, "Levy on vain luku -tilassa"},             // ERROR_WRITE_PROTECT
    {21, "Laite ei ole valmis tai se on irrotettu"}, // ERROR_NOT_READY
    {23, "Levyn luku- tai kirjoitusvirhe"},         // ERROR_CRC
    {32, "Tiedosto on toisen ohjelman käytössä"},   // ERROR_SHARING_VIOLATION
    {39, "Levytila loppui"},                        // ERROR_HANDLE_DISK_FULL
    {53, "Verkkopolkua ei löydy"},                  // ERROR_BAD_NETPATH
    {67, "Verkkopolkua ei löydy"},                  // ERROR_BAD_NET_NAME
    {80, "Samanniminen tiedosto on jo olemassa"},   // ERROR_FILE_EXISTS
    {112, "Levytila loppui"},                       // ERROR_DISK_FULL
    {183, "Samanniminen tiedosto on jo olemassa"},  // ERROR_ALREADY_EXISTS
    {206, "Nimi tai polku on liian pitkä"},         // ERROR_FILENAME_EXCED_RANGE
    {1117, "Levyn luku- tai kirjoitusvirhe"},       // ERROR_IO_DEVICE
}};
#endif

}  // namespace

QString finnish_os_reason(const std::error_code& error) {
    // A zero code means success and gets no reason, so os_error_text shows the system message
    // alone for it.
    if (!error) return QString();
#ifdef _WIN32
    // Only system-category values are Windows codes; a generic-category errno such as those thrown
    // by file_hash skips this table and is matched by condition below.
    if (error.category() == std::system_category()) {
        for (const WindowsReason& reason : WINDOWS_REASONS)
            if (error.value() == reason.code) return QString::fromUtf8(reason.text);
    }
#endif
    // Comparing with a std::errc asks the code's category whether the two are equivalent, so a
    // Windows code and a POSIX errno can both match one entry.
    for (const Reason& reason : PORTABLE_REASONS)
        if (error == reason.condition) return QString::fromUtf8(reason.text);
    return QString();
}

QString os_error_text(const std::error_code& error) {
    // message() is in the system's locale encoding, so it is decoded as local 8-bit rather than
    // UTF-8.
    const QString system = QString::fromLocal8Bit(error.message().c_str());
    const QString finnish = finnish_os_reason(error);
    // For example, a full disk gives "Levytila loppui (…)" with the system's text inside the
    // parentheses; an unlisted cause gives the system text unchanged.
    return finnish.isEmpty() ? system : QStringLiteral("%1 (%2)").arg(finnish, system);
}

}  // namespace arkistomo
