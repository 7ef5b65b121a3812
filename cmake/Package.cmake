# What `cmake --install` puts where (GNU directory names, so a prefix of /usr or /usr/local both
# give the usual tree) and the Debian package `cpack -G DEB` makes from it. Tests, benchmarks and
# build tools are not installed.
include(GNUInstallDirs)

# The programs that are installed, those of them the build has; the rest are build tools,
# tests and benchmarks.
set(ZAVIX_PROGRAMS zavix-config zavix-sim zavix)

# Run once every folder is read, so that programs whose folders come later are installed too.
function(zavix_install_programs)
  foreach(program ${ZAVIX_PROGRAMS})
    if(TARGET ${program})
      install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    endif()
  endforeach()
endfunction()
cmake_language(DEFER CALL zavix_install_programs)

set(ZAVIX_PACKAGE_MAINTAINER "ZAVIX Config maintainers <maintainers@zavix.invalid>"
    CACHE STRING "The Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zavix-config)
set(CPACK_PACKAGE_VENDOR "ZAVIX Config")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "configuration console for ZAVIX measuring converters")
set(CPACK_PACKAGE_DESCRIPTION
    "The desktop console configures ZAVIX two-input measuring converters\n"
    "(resistance thermometers, current, voltage and millivolt inputs) over a\n"
    "serial line: identification, input wiring, measuring and display ranges,\n"
    "linearization, relays, memory and live values. zavix-sim, a converter\n"
    "simulator on a pseudo-terminal, lets the console be used and tested\n"
    "without hardware.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${ZAVIX_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries come from what the programs are linked with (dpkg-shlibdeps); the font the
# console's layout is measured with is not a library, so it is named here, and so are the
# libraries loaded when first needed: cairo (`zavix` drawing a picture), nettle (the journal's
# first hash) and fontconfig (a font other than the console's own).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, libcairo2 (>= 1.16), libnettle8, libfontconfig1")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
