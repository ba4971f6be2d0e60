# CPack project file of a cross-build (CPACK_PROJECT_CONFIG_FILE). CPack's own
# dpkg-shlibdeps run looks for the target's libraries where a Debian system
# of that architecture keeps them, and Debian's cross toolchain keeps them in
# /usr/TRIPLET/lib. So the dependencies are computed here with that
# directory, from the metadata of the cross library packages
# (libc6-arm64-cross ...), whose names are then those of the libraries'
# packages on the target (libc6 ...).
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
set(shlibdeps_dir ${CPACK_TOPLEVEL_DIRECTORY}/cross-shlibdeps)
file(MAKE_DIRECTORY ${shlibdeps_dir}/debian)
file(WRITE ${shlibdeps_dir}/debian/control
     "Source: ${CPACK_PACKAGE_NAME}\n\nPackage: ${CPACK_PACKAGE_NAME}\nArchitecture: any\n")
execute_process(COMMAND dpkg-shlibdeps -O -l${CPACK_GRMAINT_CROSS_LIBDIR} ${CPACK_GRMAINT_PROGRAMS}
                WORKING_DIRECTORY ${shlibdeps_dir}
                RESULT_VARIABLE status OUTPUT_VARIABLE depends ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "dpkg-shlibdeps failed on ${CPACK_GRMAINT_PROGRAMS}:\n${errors}")
endif()
string(REGEX REPLACE "^shlibs:Depends=" "" depends "${depends}")
string(STRIP "${depends}" depends)
string(REPLACE "-${CPACK_DEBIAN_PACKAGE_ARCHITECTURE}-cross" "" depends "${depends}")
string(REPLACE ":${CPACK_DEBIAN_PACKAGE_ARCHITECTURE}" "" depends "${depends}")
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${depends}")
