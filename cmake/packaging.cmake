# What a user gets: the installed tree and the packages made of it.
#
# On Linux the tree is the usual one below the prefix: the program and the
# checker of coefficient files in bin/, their manual pages, the README and
# the changelog, and the demo coefficient
# file with the script that makes it in share/talvorin7/demo/.  cpack makes
# a .tar.gz of it (-G TGZ, the default) and a Debian package (-G DEB).
#
# On Windows it is one folder: the program and the checker with
# KVR_coeff_00.inp beside them,
# since the program reads its coefficient file from the folder it starts in,
# a README.txt and a batch file that runs the program there and keeps its
# window open.  cpack -G ZIP packs that folder, named after the package and
# the build's target (talvorin7-1.0.0-win64, or -win32 for a 32-bit build).
#
# Every package carries the program stripped of its debug information.

if(WIN32)
  set(TALVORIN_INSTALL_PROGRAM_DIR .)
  set(TALVORIN_INSTALL_DEMO_DIR .)
else()
  set(TALVORIN_INSTALL_PROGRAM_DIR ${CMAKE_INSTALL_BINDIR})
  set(TALVORIN_INSTALL_DEMO_DIR ${CMAKE_INSTALL_DATADIR}/${PROJECT_NAME}/demo)
endif()
set(TALVORIN_PACKAGE_MAINTAINER "TALVORIN-7 maintainers <talvorin7@example.org>"
    CACHE STRING "The maintainer named in the Debian package")

set(packaging_source_dir ${PROJECT_SOURCE_DIR}/packaging)
set(packaging_build_dir ${PROJECT_BINARY_DIR}/packaging)
# Directories as every package has them, whatever the umask of the build.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
                                                GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

install(TARGETS coeff_talvorin-7 coeff_talvorin-7-check RUNTIME DESTINATION ${TALVORIN_INSTALL_PROGRAM_DIR}
        COMPONENT program)
install(FILES demo/KVR_coeff_00.inp DESTINATION ${TALVORIN_INSTALL_DEMO_DIR} COMPONENT demo)

# talvorin_install_compressed(source destination): installs `source`
# compressed with gzip -9n (the best compression, no name or time stamp
# inside), as manual pages and changelogs are kept; uncompressed where the
# build machine has no gzip.
find_program(TALVORIN_GZIP gzip)
function(talvorin_install_compressed source destination)
  if(NOT TALVORIN_GZIP)
    install(FILES ${source} DESTINATION ${destination} COMPONENT documentation)
    return()
  endif()
  get_filename_component(name ${source} NAME)
  set(copy ${packaging_build_dir}/${name})
  add_custom_command(OUTPUT ${copy}.gz
                     COMMAND ${CMAKE_COMMAND} -E copy ${source} ${copy}
                     COMMAND ${TALVORIN_GZIP} -9nf ${copy}
                     DEPENDS ${source}
                     COMMENT "Compressing ${name}"
                     VERBATIM)
  set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY talvorin_compressed_files ${copy}.gz)
  install(FILES ${copy}.gz DESTINATION ${destination} COMPONENT documentation)
endfunction()

if(WIN32)
  # Plain ASCII with CR LF line ends, which every Windows editor shows as
  # lines; cmd.exe can misread the labels and jumps of a batch file with
  # LF line ends.
  set(TALVORIN_RUN_SCRIPT_STEM run_coeff_talvorin-7)
  set(TALVORIN_RUN_SCRIPT ${TALVORIN_RUN_SCRIPT_STEM}.bat)
  math(EXPR TALVORIN_WINDOWS_BITS "${CMAKE_SIZEOF_VOID_P} * 8")
  configure_file(${packaging_source_dir}/windows/README.txt.in ${packaging_build_dir}/README.txt
                 @ONLY NEWLINE_STYLE CRLF)
  configure_file(${packaging_source_dir}/windows/run.bat.in ${packaging_build_dir}/${TALVORIN_RUN_SCRIPT}
                 @ONLY NEWLINE_STYLE CRLF)
  install(FILES ${packaging_build_dir}/README.txt ${packaging_build_dir}/${TALVORIN_RUN_SCRIPT}
          DESTINATION . COMPONENT documentation)
else()
  install(FILES demo/make_demo_coefficients.py DESTINATION ${TALVORIN_INSTALL_DEMO_DIR} COMPONENT demo)
  install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT documentation)

  # The changelog's latest entry names the version being built.
  file(STRINGS ${packaging_source_dir}/changelog latest_entry LIMIT_COUNT 1)
  if(NOT latest_entry MATCHES "^${PROJECT_NAME} \\(${PROJECT_VERSION}\\) ")
    message(FATAL_ERROR "packaging/changelog has no entry for ${PROJECT_NAME} ${PROJECT_VERSION} "
                        "at its top: ${latest_entry}")
  endif()
  talvorin_install_compressed(${packaging_source_dir}/changelog ${CMAKE_INSTALL_DOCDIR})
  configure_file(${packaging_source_dir}/coeff_talvorin-7.1.in ${packaging_build_dir}/man/coeff_talvorin-7.1 @ONLY)
  talvorin_install_compressed(${packaging_build_dir}/man/coeff_talvorin-7.1 ${CMAKE_INSTALL_MANDIR}/man1)
  configure_file(${packaging_source_dir}/coeff_talvorin-7-check.1.in
                 ${packaging_build_dir}/man/coeff_talvorin-7-check.1 @ONLY)
  talvorin_install_compressed(${packaging_build_dir}/man/coeff_talvorin-7-check.1 ${CMAKE_INSTALL_MANDIR}/man1)
  get_property(compressed DIRECTORY ${PROJECT_SOURCE_DIR} PROPERTY talvorin_compressed_files)
  if(compressed)
    # Built with the program and with the checker, so that a build of the
    # two alone (the release preset's targets) has everything the install needs.
    add_custom_target(compressed_documentation ALL DEPENDS ${compressed})
    add_dependencies(coeff_talvorin-7 compressed_documentation)
    add_dependencies(coeff_talvorin-7-check compressed_documentation)
  endif()

  # The .tar.gz carries the README at its top too, where its user looks
  # first on unpacking it; the other packages and a plain install do not.
  install(FILES README.md DESTINATION . COMPONENT tarball EXCLUDE_FROM_ALL)

  # Only the Debian package carries its lintian override: a plain install
  # leaves it out.
  install(FILES ${packaging_source_dir}/debian/lintian-overrides
          DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME ${PROJECT_NAME}
          COMPONENT debian EXCLUDE_FROM_ALL)
endif()

if(WIN32)
  set(CPACK_GENERATOR ZIP)
else()
  set(CPACK_GENERATOR TGZ)
endif()
set(CPACK_PACKAGE_VENDOR "KVR Working Group")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION
    "TALVORIN-7 asks at the console for an epoch from 0 to 1900 AD, reads the
Gauss coefficients of a regional geomagnetic field model for Europe over the
last 2000 years and their errors at 95% confidence from KVR_coeff_00.inp in
the current directory, interpolates them linearly to that epoch and writes
the coefficient set to the report coeff_talvorin-7.dat.

The package carries a synthetic demonstration coefficient file and the
script that makes it; the real model's coefficient file is not included.")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_CONTACT "${TALVORIN_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The components each generator packs: every package the whole tree, the
# Debian package its lintian override besides, the .tar.gz its README at the top.
set(package_components program demo documentation)
set(CPACK_INSTALL_CMAKE_PROJECTS)
foreach(component IN LISTS package_components)
  list(APPEND CPACK_INSTALL_CMAKE_PROJECTS ${PROJECT_BINARY_DIR} ${PROJECT_NAME} ${component} /)
endforeach()
set(CPACK_PROJECT_CONFIG_FILE ${packaging_build_dir}/cpack_generator_options.cmake)
file(WRITE ${CPACK_PROJECT_CONFIG_FILE}
     "# Read by cpack for each generator it runs.\n"
     "if(CPACK_GENERATOR STREQUAL \"DEB\")\n"
     "  list(APPEND CPACK_INSTALL_CMAKE_PROJECTS \"${PROJECT_BINARY_DIR}\" ${PROJECT_NAME} debian /)\n"
     "elseif(CPACK_GENERATOR STREQUAL \"TGZ\")\n"
     "  list(APPEND CPACK_INSTALL_CMAKE_PROJECTS \"${PROJECT_BINARY_DIR}\" ${PROJECT_NAME} tarball /)\n"
     "endif()\n")
include(CPack)
