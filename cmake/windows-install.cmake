# The Windows install folder: the two programs and their reader modules
# (videos, HEIC photos, Qt's image readers), every DLL they and Qt's plugins need, the plugins in their type
# folders beside the programs (platforms, styles, imageformats, tls, ...),
# qt.conf, the user guide and the licence texts, all in one folder that the
# NSIS installer copies as it stands.

# Where the DLLs of the libraries are found: vcpkg's bin folder (its debug
# one for a Debug build), or the folder of Qt's own DLLs without vcpkg.
set(ARKISTOMO_RUNTIME_DIRS "" CACHE STRING "Folders that hold the DLLs to ship; empty: vcpkg's bin folder")
if(ARKISTOMO_RUNTIME_DIRS)
  set(runtime_dirs "${ARKISTOMO_RUNTIME_DIRS}")
elseif(DEFINED VCPKG_INSTALLED_DIR AND DEFINED VCPKG_TARGET_TRIPLET)
  set(runtime_dirs "${VCPKG_INSTALLED_DIR}/${VCPKG_TARGET_TRIPLET}$<$<CONFIG:Debug>:/debug>/bin")
else()
  set(runtime_dirs "$<TARGET_FILE_DIR:Qt6::Core>")
endif()

# The tool that reads a DLL's imports: dumpbin beside MSVC's linker,
# objdump with mingw.
if(MSVC)
  get_filename_component(linker_folder "${CMAKE_LINKER}" DIRECTORY)
  find_program(ARKISTOMO_DUMPBIN dumpbin HINTS "${linker_folder}" REQUIRED)
  set(dependency_tool dumpbin)
  set(dependency_command "${ARKISTOMO_DUMPBIN}")
else()
  set(dependency_tool objdump)
  set(dependency_command "${CMAKE_OBJDUMP}")
endif()

install(TARGETS arkistomo arkistomo-cli RUNTIME DESTINATION .)
# A module is a library to CMake, also where it is a DLL; the DLLs they need
# (libavformat's, libheif's) are gathered with the others by
# windows-deploy.cmake.
install(TARGETS arkistomo_video arkistomo_heif arkistomo_image LIBRARY DESTINATION .)
install(FILES ${ARKISTOMO_DOCUMENTS} ${ARKISTOMO_LICENCE_TEXTS} DESTINATION .)

# The Visual C++ runtime DLLs beside the programs, so that no
# redistributable has to be installed first.
set(CMAKE_INSTALL_SYSTEM_RUNTIME_DESTINATION .)
include(InstallRequiredSystemLibraries)

# Qt's deploy script runs windeployqt on ${QT_DEPLOY_BIN_DIR}/arkistomo.exe
# and puts the plugins under ${QT_DEPLOY_PLUGINS_DIR}; both default to
# folders of a bin/lib layout (bin, plugins), which this folder is not.
install(CODE "
  set(QT_DEPLOY_BIN_DIR .)
  set(QT_DEPLOY_LIB_DIR .)
  set(QT_DEPLOY_PLUGINS_DIR .)
")
qt_generate_deploy_app_script(TARGET arkistomo OUTPUT_SCRIPT ARKISTOMO_DEPLOY_SCRIPT
                              NO_TRANSLATIONS NO_COMPILER_RUNTIME NO_UNSUPPORTED_PLATFORM_ERROR)
install(SCRIPT ${ARKISTOMO_DEPLOY_SCRIPT})

# windeployqt copies Qt's own DLLs only: what the plugins need from other
# libraries (libwebp, libsharpyuv, tiff, liblzma, libssl, libcrypto, ...)
# is copied here, and the finished folder is checked.
install(CODE "
  set(ARKISTOMO_RUNTIME_DIRS \"${runtime_dirs}\")
  set(ARKISTOMO_DEPENDENCY_TOOL \"${dependency_tool}\")
  set(ARKISTOMO_DEPENDENCY_COMMAND \"${dependency_command}\")
  set(ARKISTOMO_DEBUG_SUFFIX \"$<$<CONFIG:Debug>:d>\")
")
install(SCRIPT ${CMAKE_CURRENT_LIST_DIR}/windows-deploy.cmake)
