# Install layout and the Debian package. Every version shown by the package
# and the manual pages is project(VERSION); the programs' own banner text is
# kept in the sources.
include(GNUInstallDirs)

find_program(GZIP_PROGRAM gzip REQUIRED)
set(doc_build ${PROJECT_BINARY_DIR}/doc)

# Manual pages carry @PROJECT_VERSION@ in their title line.
set(man_pages)
foreach(page grmaint.1 grreport.1)
  configure_file(${PROJECT_SOURCE_DIR}/doc/${page} ${doc_build}/${page} @ONLY)
  list(APPEND man_pages ${doc_build}/${page}.gz)
endforeach()

# The licence in Debian's machine-readable copyright format: the text of
# LICENSE, each line indented by one blank and an empty line as " .".
file(READ ${PROJECT_SOURCE_DIR}/LICENSE license_text)
string(REGEX MATCH "Copyright \\(c\\) ([^\n]*)" license_holder "${license_text}")
set(license_holder "${CMAKE_MATCH_1}")
string(REGEX REPLACE "^MIT License\n\nCopyright [^\n]*\n\n" "" license_body "${license_text}")
string(REGEX REPLACE "\n+$" "" license_body "${license_body}")
string(REPLACE "\n" "\n " license_body " ${license_body}")
string(REPLACE "\n \n" "\n .\n" license_body "${license_body}")
string(REPLACE "\n \n" "\n .\n" license_body "${license_body}")
file(CONFIGURE OUTPUT ${doc_build}/copyright @ONLY CONTENT
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: ${PROJECT_NAME}
Upstream-Contact: Gullwind Reef maintainers <maintainers@gullwind-reef.example>

Files: *
Copyright: ${license_holder}
License: Expat
${license_body}
")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)

# gzip -9n: the highest compression Debian asks for, and no name or time
# stamp, so the same sources give the same package.
foreach(source IN LISTS man_pages ITEMS ${doc_build}/changelog.gz)
  string(REGEX REPLACE "\\.gz$" "" plain ${source})
  if(plain STREQUAL "${doc_build}/changelog")
    set(plain ${PROJECT_SOURCE_DIR}/changelog)
  endif()
  add_custom_command(OUTPUT ${source}
                     COMMAND ${GZIP_PROGRAM} -9nc ${plain} > ${source}
                     DEPENDS ${plain} VERBATIM)
endforeach()
add_custom_target(compressed_docs ALL DEPENDS ${man_pages} ${doc_build}/changelog.gz)

install(TARGETS grmaint grreport RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# The operator's page, not the developers' README.
install(FILES doc/operating.md ${doc_build}/copyright ${doc_build}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY doc/examples/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
# Installed, not enabled: a game is enabled with grmaint@NAME.timer. The
# service starts the program where the install puts it, under the prefix of
# the install itself (/usr for the package).
install(FILES doc/systemd/grmaint@.timer DESTINATION lib/systemd/system)
install(CODE "
  file(READ \"${PROJECT_SOURCE_DIR}/doc/systemd/grmaint@.service\" service)
  string(REPLACE \"ExecStart=/usr/bin/grmaint\"
         \"ExecStart=\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/grmaint\" service \"\${service}\")
  file(WRITE \"${doc_build}/unit/grmaint@.service\" \"\${service}\")
  file(INSTALL \"${doc_build}/unit/grmaint@.service\"
       DESTINATION \"\${CMAKE_INSTALL_PREFIX}/lib/systemd/system\")")

set(CPACK_PACKAGE_NAME grmaint)
set(CPACK_PACKAGE_VENDOR "Gullwind Reef")
set(CPACK_PACKAGE_CONTACT "Gullwind Reef maintainers <maintainers@gullwind-reef.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "daily maintenance of a Gullwind Reef game directory")
# The extended description, one line per item, each within 80 columns
# (CPack puts the summary in front).
string(JOIN "\n" CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "grmaint is started once a day in a Gullwind Reef game directory. It"
  "refuses a second run on the same day, writes a new ship roster, keeps the"
  "season schedule, removes players gone for more than 30 days, releases held"
  "players and expires old messages."
  "grreport shows a game directory and what tonight's run would do there,"
  "without changing it."
  "The package ships the systemd units grmaint@.service and grmaint@.timer,"
  "not enabled.")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION admin)
if(CMAKE_CROSSCOMPILING AND CMAKE_SYSTEM_PROCESSOR STREQUAL "aarch64")
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64)
  set(CPACK_GRMAINT_CROSS_LIBDIR /usr/aarch64-linux-gnu/lib)
  set(CPACK_GRMAINT_PROGRAMS ${PROJECT_BINARY_DIR}/grmaint ${PROJECT_BINARY_DIR}/grreport)
  set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/cross-depends.cmake)
else()
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_GENERATOR DEB)
include(CPack)
