#!/usr/bin/env bash
# Checks which raylib the build picks among made-up installs: a CMake package
# and a pkg-config file of a given version, each present or not. Nothing real
# is linked, so no raylib needs to be installed. The system's own packages
# are hidden, so an installed raylib does not change the outcome.
#
# Usage: raylib_detection_test.sh SOURCE_DIR WORK_DIR GENERATOR MAKE_PROGRAM PKG_CONFIG
# (the generator's build program and pkg-config are named since the search of
# PATH is switched off)
set -u
source_dir=$1
work_dir=$2
generator=$3
make_program=$4
pkg_config=$5
rm -rf "$work_dir"
mkdir -p "$work_dir"

# A CMake package that accepts any request for its version or an older one.
make_cmake_package() {
    local prefix=$1 version=$2
    local dir=$prefix/lib/cmake/raylib
    mkdir -p "$dir"
    echo 'add_library(raylib INTERFACE IMPORTED)' > "$dir/raylib-config.cmake"
    cat > "$dir/raylib-config-version.cmake" <<VERSION
set(PACKAGE_VERSION "$version")
if(PACKAGE_FIND_VERSION VERSION_GREATER PACKAGE_VERSION)
  set(PACKAGE_VERSION_COMPATIBLE FALSE)
else()
  set(PACKAGE_VERSION_COMPATIBLE TRUE)
endif()
VERSION
}

make_pkg_config_file() {
    local prefix=$1 version=$2
    mkdir -p "$prefix/lib/pkgconfig"
    cat > "$prefix/lib/pkgconfig/raylib.pc" <<PC
Name: raylib
Description: made up for a test
Version: $version
Cflags:
Libs:
PC
}

passed=0
failed=0

# name | CMake package version | pkg-config version | line expected | target expected
while IFS='|' read -r name cmake_version pc_version expected_line expected_target; do
    prefix=$work_dir/$name/prefix
    mkdir -p "$prefix" "$work_dir/$name/empty"
    [ -n "$cmake_version" ] && make_cmake_package "$prefix" "$cmake_version"
    [ -n "$pc_version" ] && make_pkg_config_file "$prefix" "$pc_version"
    expected_line=${expected_line//@PREFIX@/$prefix}
    output=$(PKG_CONFIG_LIBDIR=$work_dir/$name/empty PKG_CONFIG_PATH= \
        cmake -S "$source_dir/tests/platform/raylib_detection" -B "$work_dir/$name/build" \
            -G "$generator" -DCMAKE_MAKE_PROGRAM="$make_program" \
            -DFERNHOLLOW_SOURCE_DIR="$source_dir" \
            -DCMAKE_PREFIX_PATH="$prefix" \
            -DPKG_CONFIG_EXECUTABLE="$pkg_config" \
            -DCMAKE_FIND_USE_CMAKE_SYSTEM_PATH=OFF \
            -DCMAKE_FIND_USE_SYSTEM_ENVIRONMENT_PATH=OFF \
            -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF \
            -DCMAKE_FIND_USE_SYSTEM_PACKAGE_REGISTRY=OFF 2>&1)
    if grep -qxF -- "-- $expected_line" <<<"$output" &&
        grep -qxF -- "-- Chosen target: $expected_target" <<<"$output"; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
        echo "FAILED: $name"
        echo "  expected: -- $expected_line"
        echo "  and:      -- Chosen target: $expected_target"
        echo "$output" | sed 's/^/  | /'
    fi
done <<'CASES'
nothing_installed|||No system raylib: building the platform layer|none
cmake_package_6_0|6.0||Using the system raylib 6.0 (CMake package in @PREFIX@/lib/cmake/raylib)|raylib
cmake_package_6_1|6.1||Using the system raylib 6.1 (CMake package in @PREFIX@/lib/cmake/raylib)|raylib
cmake_package_5_5|5.5||Found raylib 5.5 (CMake package), but raylib 6.0 or newer is needed: building the platform layer instead|none
pkg_config_6_1_dev||6.1-dev|Using the system raylib 6.1-dev (pkg-config)|PkgConfig::FERNHOLLOW_RAYLIB_PC
pkg_config_5_5||5.5|Found raylib 5.5 (pkg-config), but raylib 6.0 or newer is needed: building the platform layer instead|none
old_package_new_pkg_config|5.5|6.0|Using the system raylib 6.0 (pkg-config)|PkgConfig::FERNHOLLOW_RAYLIB_PC
new_package_old_pkg_config|6.0|5.5|Using the system raylib 6.0 (CMake package in @PREFIX@/lib/cmake/raylib)|raylib
both_old|5.5|5.0.1|Found raylib 5.5 (CMake package), raylib 5.0.1 (pkg-config), but raylib 6.0 or newer is needed: building the platform layer instead|none
CASES

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
