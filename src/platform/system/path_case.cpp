/*
 * Builds the key under which two names count as one. On Windows the name is upper-cased with the
 * invariant locale through LCMapStringEx; elsewhere it is returned unchanged.
 */
#include "platform/system/path_case.h"

#ifdef _WIN32
#include "platform/system/windows_api.h"
#endif

namespace arkistomo::sys {

#ifdef _WIN32

std::u16string path_case_key(std::u16string_view name) {
    // An empty name gives an empty key without calling the system.
    if (name.empty()) return {};
    // LCMAP_UPPERCASE maps each UTF-16 unit on its own; the length never changes.
    std::u16string key(name.size(), u'\0');
    const int length = LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE,
                                     reinterpret_cast<const wchar_t*>(name.data()),
                                     static_cast<int>(name.size()),
                                     reinterpret_cast<wchar_t*>(key.data()),
                                     static_cast<int>(key.size()), nullptr, nullptr, 0);
    // When the mapping fails, the name itself is the key, so a non-empty name never yields an
    // empty key.
    if (length <= 0) return std::u16string(name);
    key.resize(static_cast<size_t>(length));
    return key;
}

#else

std::u16string path_case_key(std::u16string_view name) { return std::u16string(name); }

#endif

}  // namespace arkistomo::sys
