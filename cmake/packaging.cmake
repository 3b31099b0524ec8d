# Installation layout and packages.
#
# The program finds its help documents in the folder of its own executable,
# so they are installed together: on Windows everything goes into one
# folder; on Linux the programs and documents live in lib/arkistomo, and
# bin holds links to them (the program resolves the link to find its folder).

include(GNUInstallDirs)

set(ARKISTOMO_DOCUMENTS ${PROJECT_SOURCE_DIR}/resources/OHJE_Arkistomo.txt)

if(WIN32)
  install(TARGETS arkistomo arkistomo-cli RUNTIME DESTINATION .)
  install(FILES ${ARKISTOMO_DOCUMENTS} DESTINATION .)
  # windeployqt copies the Qt libraries and plugins (platforms, imageformats,
  # tls) beside the program when installing; vcpkg's own libraries come with
  # X_VCPKG_APPLOCAL_DEPS_INSTALL (set in the Windows presets).
  qt_generate_deploy_app_script(TARGET arkistomo OUTPUT_SCRIPT ARKISTOMO_DEPLOY_SCRIPT
                                NO_TRANSLATIONS NO_UNSUPPORTED_PLATFORM_ERROR)
  install(SCRIPT ${ARKISTOMO_DEPLOY_SCRIPT})
else()
  set(PROGRAM_FOLDER ${CMAKE_INSTALL_LIBDIR}/arkistomo)
  install(TARGETS arkistomo arkistomo-cli RUNTIME DESTINATION ${PROGRAM_FOLDER})
  install(FILES ${ARKISTOMO_DOCUMENTS} DESTINATION ${PROGRAM_FOLDER})
  foreach(program arkistomo arkistomo-cli)
    file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/install-links)
    file(CREATE_LINK ../${PROGRAM_FOLDER}/${program} ${CMAKE_BINARY_DIR}/install-links/${program} SYMBOLIC)
    install(FILES ${CMAKE_BINARY_DIR}/install-links/${program} DESTINATION ${CMAKE_INSTALL_BINDIR})
  endforeach()
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/linux/arkistomo.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/linux/arkistomo.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
endif()

set(CPACK_PACKAGE_NAME arkistomo)
set(CPACK_PACKAGE_VENDOR "Arkistomo")
set(CPACK_PACKAGE_CONTACT "Arkistomo <tuki@arkistomo.fi>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Järjestää valokuvat ja videot päivättyihin kansioihin")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_INSTALL_DIRECTORY Arkistomo)
set(CPACK_STRIP_FILES ON)

# Debian: the libraries' packages are found from the programs themselves;
# Qt's platform plugins are loaded at run time, so they are named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, qt6-image-formats-plugins")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)

# Windows: an NSIS installer of the folder that windeployqt filled.
set(CPACK_NSIS_DISPLAY_NAME "Arkistomo ${PROJECT_VERSION}")
set(CPACK_NSIS_PACKAGE_NAME "Arkistomo")
set(CPACK_NSIS_INSTALLED_ICON_NAME arkistomo.exe)
set(CPACK_NSIS_CREATE_ICONS_EXTRA
    "CreateShortCut '$SMPROGRAMS\\\\$STARTMENU_FOLDER\\\\Arkistomo.lnk' '$INSTDIR\\\\arkistomo.exe'")
set(CPACK_NSIS_DELETE_ICONS_EXTRA "Delete '$SMPROGRAMS\\\\$START_MENU\\\\Arkistomo.lnk'")
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)

include(CPack)
