#pragma once
// <windows.h> without the min and max macros, which would break std::min.

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif
