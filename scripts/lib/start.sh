# The start every script shares, sourced first:
#   $root                the tree's root folder
#   setup                packages, locales and the configured build (scripts/setup)
#   build [TARGET ...]   builds everything, or the targets named, into build/
#   wine_environment     exports WINEPREFIX and the rest as build/wine-run sets
#                        them, so that wine and wineserver meet the build's prefix
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"

setup() {
    "$root/scripts/setup"
}

build() {
    local targets=() target
    for target in "$@"; do
        targets+=(--target "$target")
    done
    cmake --build "$root/build" -j"$(nproc)" ${targets[@]+"${targets[@]}"}
}

wine_environment() {
    if [ ! -x "$root/build/wine-run" ]; then
        echo "${0##*/}: $root/build/wine-run is missing: run scripts/setup first" >&2
        exit 1
    fi
    eval "$("$root/build/wine-run" --environment)"
}
