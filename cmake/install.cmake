# What `cmake --install` puts in place, and the Debian package CPack makes of it
# (scripts/package). Included at the end of the top-level CMakeLists.txt.
include(GNUInstallDirs)

set(QUIREWELL_APP_ID org.quirewell.Quirewell)
# The day this version was released, for the AppStream metadata and the package's changelog.
set(QUIREWELL_RELEASE_DATE 2026-12-16)
# The project has no mail address yet; .invalid marks the default as one that reaches nobody.
set(QUIREWELL_PACKAGE_MAINTAINER "Quirewell maintainers <maintainers@quirewell.invalid>"
    CACHE STRING "Maintainer of the Debian package, as: Name <address>")

# Directories are made readable by all whatever the umask, in a prefix and in the package.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(quirewell_generated "${CMAKE_BINARY_DIR}/generated")
configure_file("${PROJECT_SOURCE_DIR}/data/${QUIREWELL_APP_ID}.metainfo.xml.in"
               "${quirewell_generated}/${QUIREWELL_APP_ID}.metainfo.xml" @ONLY)

install(TARGETS quirewell quirewell-outline RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
install(FILES "${PROJECT_SOURCE_DIR}/data/${QUIREWELL_APP_ID}.desktop"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
install(FILES "${PROJECT_SOURCE_DIR}/data/${QUIREWELL_APP_ID}.svg"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps")
install(FILES "${quirewell_generated}/${QUIREWELL_APP_ID}.metainfo.xml"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")

# Debian wants a copyright file and a changelog (changelog.gz, as the package is its own
# upstream) compressed without a timestamp beside every package. They mean nothing in another
# prefix, so only the package asks for this component.
execute_process(COMMAND date -u -R -d "${QUIREWELL_RELEASE_DATE}"
                OUTPUT_VARIABLE QUIREWELL_RELEASE_DATE_RFC2822
                OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
configure_file("${PROJECT_SOURCE_DIR}/data/debian/changelog.in"
               "${quirewell_generated}/debian/changelog" @ONLY)
execute_process(COMMAND gzip -9nc "${quirewell_generated}/debian/changelog"
                OUTPUT_FILE "${quirewell_generated}/debian/changelog.gz" COMMAND_ERROR_IS_FATAL ANY)
install(FILES "${PROJECT_SOURCE_DIR}/data/debian/copyright"
              "${quirewell_generated}/debian/changelog.gz"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/doc/quirewell" COMPONENT debian EXCLUDE_FROM_ALL)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quirewell)
set(CPACK_PACKAGE_CONTACT "${QUIREWELL_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "editor for the outline (bookmarks) of PDF documents")
set(CPACK_PACKAGE_DESCRIPTION "\
Quirewell opens a PDF, shows its outline (the bookmark tree) as an editable
tree beside an optional view of the pages, and saves a new PDF whose outline
holds the edited tree. It keeps a crash-recovery draft per document.

quirewell-outline prints a PDF's outline as JSON and writes a new PDF from an
outline in JSON, for scripts.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Titles in Chinese, Japanese or Korean need a font with their glyphs, which Qt falls back to.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS fonts-noto-cjk)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
# The normal install, then the Debian component that a normal install leaves out.
set(CPACK_INSTALL_CMAKE_PROJECTS
    "${CMAKE_BINARY_DIR};Quirewell;ALL;/" "${CMAKE_BINARY_DIR};Quirewell;debian;/")
include(CPack)
