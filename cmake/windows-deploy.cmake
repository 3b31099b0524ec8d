# Runs at install time after Qt's deploy script, in the Windows install
# folder: copies the DLLs that Qt's plugins (and anything else in the folder)
# need from the library folders, then checks that the folder holds what the
# program needs to start and to read every supported format. Input:
#   ARKISTOMO_RUNTIME_DIRS        folders the DLLs are copied from
#   ARKISTOMO_DEPENDENCY_TOOL     dumpbin or objdump, and its path in
#   ARKISTOMO_DEPENDENCY_COMMAND
#   ARKISTOMO_DEBUG_SUFFIX        "d" in a Debug build (Qt's plugin names)
#   ARKISTOMO_SYSTEM_DLLS         optional: regular expressions of the
#                                 Windows DLLs that need not be found (on
#                                 Windows they are found in the system folder)
cmake_minimum_required(VERSION 3.25)

set(folder "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
set(suffix "${ARKISTOMO_DEBUG_SUFFIX}")

# --- The DLLs that the plugins and programs need -------------------------------------
file(GLOB_RECURSE binaries "${folder}/*.dll" "${folder}/*.exe")
set(CMAKE_GET_RUNTIME_DEPENDENCIES_PLATFORM windows+pe)
set(CMAKE_GET_RUNTIME_DEPENDENCIES_TOOL "${ARKISTOMO_DEPENDENCY_TOOL}")
set(CMAKE_GET_RUNTIME_DEPENDENCIES_COMMAND "${ARKISTOMO_DEPENDENCY_COMMAND}")
file(GET_RUNTIME_DEPENDENCIES
  LIBRARIES ${binaries}
  DIRECTORIES "${folder}" ${ARKISTOMO_RUNTIME_DIRS}
  PRE_EXCLUDE_REGEXES "^api-ms-" "^ext-ms-" ${ARKISTOMO_SYSTEM_DLLS}
  POST_EXCLUDE_REGEXES "^[A-Za-z]:[/\\\\][Ww][Ii][Nn][Dd][Oo][Ww][Ss][/\\\\]"
  RESOLVED_DEPENDENCIES_VAR resolved
  UNRESOLVED_DEPENDENCIES_VAR unresolved
  CONFLICTING_DEPENDENCIES_PREFIX conflicting)
if(unresolved)
  message(FATAL_ERROR "Not found in ${ARKISTOMO_RUNTIME_DIRS}: ${unresolved}")
endif()
file(REAL_PATH "${folder}" real_folder)
foreach(library IN LISTS resolved)
  get_filename_component(library_folder "${library}" DIRECTORY)
  file(REAL_PATH "${library_folder}" library_folder)
  if(NOT library_folder STREQUAL real_folder)
    file(INSTALL "${library}" DESTINATION "${folder}")
  endif()
endforeach()

# --- What the folder must hold ---------------------------------------------------------
set(required
  arkistomo.exe arkistomo-cli.exe arkistomo_video.dll arkistomo_heif.dll arkistomo_image.dll qt.conf
  OHJE_Arkistomo.txt LICENSE THIRD_PARTY_NOTICES.txt
  platforms/qwindows${suffix}.dll
  imageformats/qjpeg${suffix}.dll imageformats/qgif${suffix}.dll imageformats/qico${suffix}.dll
  imageformats/qwebp${suffix}.dll imageformats/qtiff${suffix}.dll
  tls/qopensslbackend${suffix}.dll)
set(missing "")
foreach(path IN LISTS required)
  if(NOT EXISTS "${folder}/${path}")
    list(APPEND missing "${path}")
  endif()
endforeach()
file(GLOB styles "${folder}/styles/*.dll")
if(NOT styles)
  list(APPEND missing "styles/*.dll")
endif()
if(missing)
  message(FATAL_ERROR "The install folder ${folder} lacks: ${missing}")
endif()
message(STATUS "Install folder complete: ${folder}")
