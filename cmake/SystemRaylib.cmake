# fernhollow_find_system_raylib(<variable>)
#
# Looks for an installed raylib the program can use in place of platform/:
# first raylib's CMake package, then pkg-config. Sets <variable> to the target
# to link, or to an empty string when there is none usable.
#
# Only raylib 6.0 and newer will do. Program code is written against raylib
# 6's API (LoadFontData reports the glyph count), and raylib 5.x, when no
# display can be opened, carries on from InitWindow into its GL set-up with no
# context and crashes instead of failing cleanly. An older raylib is named in
# the output, so nobody wonders why it was passed over.
set(FERNHOLLOW_RAYLIB_MINIMUM 6.0)

function(fernhollow_find_system_raylib variable)
  set(${variable} "" PARENT_SCOPE)

  find_package(raylib ${FERNHOLLOW_RAYLIB_MINIMUM} QUIET)
  if(raylib_FOUND AND TARGET raylib)
    message(STATUS "Using the system raylib ${raylib_VERSION} (CMake package in ${raylib_DIR})")
    set(${variable} raylib PARENT_SCOPE)
    return()
  endif()
  set(passed_over "")
  foreach(version IN LISTS raylib_CONSIDERED_VERSIONS)
    if(version STREQUAL "")
      set(version "of unknown version")
    endif()
    list(APPEND passed_over "raylib ${version} (CMake package)")
  endforeach()

  find_package(PkgConfig QUIET)
  if(PKG_CONFIG_FOUND)
    pkg_check_modules(FERNHOLLOW_RAYLIB_PC QUIET IMPORTED_TARGET GLOBAL raylib>=${FERNHOLLOW_RAYLIB_MINIMUM})
    if(FERNHOLLOW_RAYLIB_PC_FOUND)
      message(STATUS "Using the system raylib ${FERNHOLLOW_RAYLIB_PC_VERSION} (pkg-config)")
      set(${variable} PkgConfig::FERNHOLLOW_RAYLIB_PC PARENT_SCOPE)
      return()
    endif()
    # Only to name an older one in the message below; it is not used.
    pkg_check_modules(FERNHOLLOW_RAYLIB_PC_ANY QUIET raylib)
    if(FERNHOLLOW_RAYLIB_PC_ANY_FOUND)
      list(APPEND passed_over "raylib ${FERNHOLLOW_RAYLIB_PC_ANY_VERSION} (pkg-config)")
    endif()
  endif()

  if(passed_over)
    list(JOIN passed_over ", " found)
    message(STATUS "Found ${found}, but raylib ${FERNHOLLOW_RAYLIB_MINIMUM} or newer is needed: "
                   "building the platform layer instead")
  else()
    message(STATUS "No system raylib: building the platform layer")
  endif()
endfunction()
