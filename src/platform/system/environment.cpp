#include "platform/system/environment.h"

#include <cstdlib>
#include <string>

namespace arkistomo::sys {

NativeText environment_value(const char* name) {
#ifdef _WIN32
    // The wide form: the narrow one would lose what the code page cannot hold.
    const std::wstring wide_name(name, name + std::char_traits<char>::length(name));
    const wchar_t* value = _wgetenv(wide_name.c_str());
#else
    const char* value = std::getenv(name);
#endif
    return value ? NativeText(value) : NativeText();
}

}  // namespace arkistomo::sys
