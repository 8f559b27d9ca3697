#!/usr/bin/env bash
# Sets up a Debian 12 machine for Fernhollow, builds it, and then either starts
# the player or runs every test.
#
#   scripts/setup.sh run    install what is missing, build the five programs, start the player
#   scripts/setup.sh test   install what is missing, build, run all tests
#
# Running it again installs and downloads nothing that is already there.
# Packages come from apt (with sudo when not root), the font from the npm
# registry, the hyphenation dictionary from the hyphen-en-us package.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$root/build"
sanitize_build="$root/build-sanitize"
jobs=$(nproc)

packages=(
    build-essential cmake ninja-build pkg-config
    liblua5.4-dev libhyphen-dev hyphen-en-us
    libglfw3-dev libepoxy-dev libstb-dev libgif-dev
    libgtest-dev libgmock-dev googletest libbenchmark-dev
    xvfb xdotool imagemagick x11-utils libxfixes-dev clang libclang-rt-14-dev
)
# The font package, pinned so that the file inside it stays where we take it from.
font_package="@expo-google-fonts/josefin-sans@0.4.2"
font_in_package="package/400Regular/JosefinSans_400Regular.ttf"
font="$root/assets/font/JosefinSans-Regular.ttf"
dictionary="$root/assets/hyph_en_US.dic"

as_root() {
    if [[ $(id -u) -eq 0 ]]; then "$@"; else sudo "$@"; fi
}

install_packages() {
    local missing=() package
    for package in "${packages[@]}"; do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$package")
        fi
    done
    # Node.js may have come with its own npm from elsewhere: the command is what matters.
    command -v npm >/dev/null || missing+=(npm)
    if ((${#missing[@]} == 0)); then
        return
    fi
    echo "setup: installing ${missing[*]}"
    as_root apt-get update
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}"
}

fetch_font() {
    if [[ -s "$font" ]]; then
        return
    fi
    echo "setup: fetching the font $font_package"
    local work
    work=$(mktemp -d)
    (cd "$work" && npm pack --silent "$font_package" >/dev/null && tar -xzf ./*.tgz "$font_in_package")
    mkdir -p "$(dirname "$font")"
    cp "$work/$font_in_package" "$font"
    rm -rf "$work"
}

copy_dictionary() {
    if [[ ! -s "$dictionary" ]]; then
        cp /usr/share/hyphen/hyph_en_US.dic "$dictionary"
    fi
}

configure() {
    local tree=$1
    shift
    cmake -S "$root" -B "$tree" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
}

# Builds every target it can (ninja -k 0), so that one broken target does not
# keep the tests of all the others from running; fails if any target failed.
build_everything() {
    cmake --build "$1" --parallel "$jobs" -- -k 0
}

# Marks the run failed and says why, since the tests of targets that did not
# build are simply absent from CTest's count.
note_build_failure() {
    local -n failed=$1
    failed=1
    echo "setup: some targets failed to build (see above); their tests are missing below"
}

# The libraries and their tests under AddressSanitizer and UBSan first (the
# console tools too: they read font files, which are outside input; nothing
# that draws is built there), then the whole suite of the normal build, so the
# output ends with CTest's summary.
run_tests() {
    local status=0
    configure "$sanitize_build" -DFERNHOLLOW_SANITIZE=ON -DFERNHOLLOW_PLAYER=OFF -DFERNHOLLOW_BENCH=OFF
    build_everything "$sanitize_build" || note_build_failure status
    ctest --test-dir "$sanitize_build" -L 'story_format|runtime|typeset|compiler|tools' --output-on-failure \
        --parallel "$jobs" || status=1
    configure "$build"
    build_everything "$build" || note_build_failure status
    ctest --test-dir "$build" --output-on-failure --parallel "$jobs" || status=1
    return "$status"
}

main() {
    local command=${1:-}
    if [[ "$command" != run && "$command" != test ]]; then
        echo "usage: scripts/setup.sh run|test" >&2
        exit 2
    fi
    install_packages
    fetch_font
    copy_dictionary
    if [[ "$command" == run ]]; then
        configure "$build"
        # The five programs the README describes, all into build/stage/.
        cmake --build "$build" --parallel "$jobs" \
            --target fernhollow fernhollow-preview fernhollow-play fernhollow-inkc fernhollow-typeset
        cd "$build/stage"
        exec ./fernhollow
    fi
    run_tests
}

main "$@"
