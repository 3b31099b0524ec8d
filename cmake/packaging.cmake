# Installation layout and packages.
#
# The program finds its help documents in the folder of its own executable,
# so they are installed together: on Windows everything goes into one
# folder; on Linux the programs and documents live in lib/arkistomo, and
# bin holds links to them (the program resolves the link to find its folder).
# The reader modules (videos, HEIC photos, Qt's image readers) lie beside
# the programs, where they load them from.

include(GNUInstallDirs)

get_filename_component(ARKISTOMO_ROOT ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)
set(ARKISTOMO_DOCUMENTS ${ARKISTOMO_ROOT}/resources/OHJE_Arkistomo.txt)
# The licence and the list of the libraries with theirs, in both packages.
set(ARKISTOMO_LICENCE_TEXTS ${ARKISTOMO_ROOT}/LICENSE ${ARKISTOMO_ROOT}/resources/THIRD_PARTY_NOTICES.txt)

if(WIN32)
  include(${CMAKE_CURRENT_LIST_DIR}/windows-install.cmake)
else()
  set(PROGRAM_FOLDER ${CMAKE_INSTALL_LIBDIR}/arkistomo)
  set(DOC_FOLDER ${CMAKE_INSTALL_DATADIR}/doc/arkistomo)
  install(TARGETS arkistomo arkistomo-cli RUNTIME DESTINATION ${PROGRAM_FOLDER})
  install(TARGETS arkistomo_video arkistomo_heif arkistomo_image LIBRARY DESTINATION ${PROGRAM_FOLDER})
  install(FILES ${ARKISTOMO_DOCUMENTS} DESTINATION ${PROGRAM_FOLDER})
  foreach(program arkistomo arkistomo-cli)
    file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/install-links)
    file(CREATE_LINK ../${PROGRAM_FOLDER}/${program} ${CMAKE_BINARY_DIR}/install-links/${program} SYMBOLIC)
    install(FILES ${CMAKE_BINARY_DIR}/install-links/${program} DESTINATION ${CMAKE_INSTALL_BINDIR})
  endforeach()
  install(FILES ${ARKISTOMO_ROOT}/packaging/linux/arkistomo.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${ARKISTOMO_ROOT}/packaging/linux/arkistomo.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

  # Debian keeps the licence in the copyright file, which names the GPL's
  # text in /usr/share/common-licenses; a second copy would be noise.
  install(FILES ${ARKISTOMO_ROOT}/packaging/linux/copyright
                ${ARKISTOMO_ROOT}/resources/THIRD_PARTY_NOTICES.txt
          DESTINATION ${DOC_FOLDER})

  # The changelog and the manual pages, compressed as Debian wants them
  # (gzip -9, no time stamp). arkistomo-cli's page is made from its --help.
  find_program(GZIP_PROGRAM gzip REQUIRED)
  set(MANUALS ${CMAKE_BINARY_DIR}/manuals)
  file(MAKE_DIRECTORY ${MANUALS})
  add_custom_command(OUTPUT ${MANUALS}/changelog.gz
    COMMAND ${GZIP_PROGRAM} -9nc ${ARKISTOMO_ROOT}/packaging/linux/changelog > ${MANUALS}/changelog.gz
    DEPENDS ${ARKISTOMO_ROOT}/packaging/linux/changelog VERBATIM)
  add_custom_command(OUTPUT ${MANUALS}/arkistomo.1.gz
    COMMAND ${GZIP_PROGRAM} -9nc ${ARKISTOMO_ROOT}/packaging/linux/arkistomo.1 > ${MANUALS}/arkistomo.1.gz
    DEPENDS ${ARKISTOMO_ROOT}/packaging/linux/arkistomo.1 VERBATIM)
  add_custom_command(OUTPUT ${MANUALS}/arkistomo-cli.1.gz
    COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:arkistomo-cli> -DVERSION=${PROJECT_VERSION}
            -DOUTPUT=${MANUALS}/arkistomo-cli.1 -P ${CMAKE_CURRENT_LIST_DIR}/manual-page.cmake
    COMMAND ${GZIP_PROGRAM} -9nf ${MANUALS}/arkistomo-cli.1
    DEPENDS arkistomo-cli ${CMAKE_CURRENT_LIST_DIR}/manual-page.cmake VERBATIM)
  add_custom_target(arkistomo_manuals ALL
    DEPENDS ${MANUALS}/changelog.gz ${MANUALS}/arkistomo.1.gz ${MANUALS}/arkistomo-cli.1.gz)
  install(FILES ${MANUALS}/changelog.gz DESTINATION ${DOC_FOLDER})
  install(FILES ${MANUALS}/arkistomo.1.gz ${MANUALS}/arkistomo-cli.1.gz
          DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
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
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"Arkistomo lukee jokaisen kuvan ja videon kuvausajankohdan ja laitteen (EXIF,
videon metatiedot, tiedoston nimi), näyttää suunnitellut vuosi- ja
kuukausikansiot esikatseluna ja kopioi tai siirtää tiedostot niihin. Jokainen
kopio varmennetaan, mitään ei koskaan kirjoiteta toisen tiedoston päälle, ja
jokaisesta ajosta jää CSV- ja HTML-raportti; siirron voi kumota ja
keskeytyneen ajon jatkaa. Paketissa on työpöytäohjelma ja komentoriviohjelma
arkistomo-cli.")
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/deb-installed-size.cmake)

# Windows: an NSIS installer of the install folder, with the licence page
# and a Start-menu entry (CPack makes and removes the shortcut it names).
set(CPACK_RESOURCE_FILE_LICENSE ${ARKISTOMO_ROOT}/LICENSE)
set(CPACK_PACKAGE_EXECUTABLES arkistomo Arkistomo)
set(CPACK_NSIS_DISPLAY_NAME "Arkistomo ${PROJECT_VERSION}")
set(CPACK_NSIS_PACKAGE_NAME "Arkistomo")
set(CPACK_NSIS_INSTALLED_ICON_NAME arkistomo.exe)
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)

include(CPack)
