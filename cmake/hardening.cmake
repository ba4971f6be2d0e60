# The usual hardening of Linux programs: position-independent executables,
# a stack protector, fortified C library calls in optimised builds, and a
# read-only relocation table resolved at start (full RELRO). Applies to every
# target defined after this file is included.
if(NOT CMAKE_SYSTEM_NAME STREQUAL "Linux")
  return()
endif()

include(CheckPIESupported)
check_pie_supported(LANGUAGES CXX)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

add_compile_options(-fstack-protector-strong)
# Fortification needs optimisation (glibc warns without it) and gets in the
# way of the sanitizers' own checks of the same calls. A toolchain that
# already defines a level gets this one instead.
if(NOT GRMAINT_SANITIZE AND NOT GRMAINT_FUZZ)
  add_compile_options(
    "$<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
endif()
add_link_options(LINKER:-z,relro,-z,now)
