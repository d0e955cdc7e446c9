# Installs the Debian packages that building and testing need, when any is missing.
# Sourced by the other scripts; runs apt-get as root, or through sudo.

corvanel_packages=(
  build-essential cmake pkg-config
  qt6-base-dev qt6-base-private-dev librtmidi-dev libjack-jackd2-dev libasound2-dev libsqlite3-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-dejavu-core fonts-dejavu-extra fontconfig
)
corvanel_test_packages=(jackd2 xvfb xauth xdotool
  appstream desktop-file-utils shared-mime-info lintian dpkg-dev file
  dbus-daemon dbus-bin at-spi2-core python3-pyatspi)
corvanel_hardening_packages=(clang-14 libclang-rt-14-dev llvm-14)

corvanel_install() {
  local missing=()
  local package
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
      missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  # With their recommended packages (X fonts for Xvfb, Mesa), as on the machines the tests were
  # written on.
  echo "Installing: ${missing[*]}"
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
}

# corvanel_build ROOT [TARGET...]: every target, or only the ones named.
corvanel_build() {
  local root=$1
  shift
  local targets=()
  [ $# -eq 0 ] || targets=(--target "$@")
  # CI builds with every warning as an error (CORVANEL_WERROR=ON in .ci/run).
  cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCORVANEL_WERROR="${CORVANEL_WERROR:-OFF}" >/dev/null
  cmake --build "$root/build" -j"$(nproc)" ${targets[@]+"${targets[@]}"}
}
