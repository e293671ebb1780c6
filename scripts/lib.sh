# Shared by the project's scripts: the Debian packages the build and the
# tests need (chromium renders the plan report in its tests, libpng reads the
# screenshots) and their installation (as root, or through sudo).

staffomat_packages=(
    build-essential cmake g++ pkg-config
    libsoci-dev libboost-dev libpq-dev libsqlite3-dev
    postgresql postgresql-common
    nettle-dev libfmt-dev googletest libgtest-dev
    chromium libpng-dev
)

# What scripts/test needs besides: for the check of the Debian package
# cpack's dpkg-shlibdeps, man -l, systemd-analyze and lintian; clang-tidy and
# clang-format for the check of the sources; python3 for the check of the
# names; strace holds staffomat-admin marks inside its question in the test
# of a planner starting meanwhile.
staffomat_test_packages=(dpkg-dev file man-db systemd lintian clang-tidy clang-format strace python3)

as_root() {
    if [ "$(id -u)" -eq 0 ]; then
        "$@"
    elif command -v sudo >/dev/null; then
        sudo "$@"
    else
        echo "installing packages needs root or sudo" >&2
        exit 1
    fi
}

# install_packages [EXTRA_PACKAGE...]: the build's packages and the extra ones.
install_packages() {
    local missing=() p
    for p in "${staffomat_packages[@]}" "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" ||
            missing+=("$p")
    done
    [ "${#missing[@]}" -eq 0 ] && return 0
    echo "== installing ${missing[*]}"
    as_root env DEBIAN_FRONTEND=noninteractive apt-get -qq update
    as_root env DEBIAN_FRONTEND=noninteractive apt-get -qq install -y \
        --no-install-recommends "${missing[@]}" >/dev/null
}
