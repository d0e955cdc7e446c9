#!/usr/bin/env bash
# Builds the Debian package from the build, checks its control fields and file list, unpacks it
# into a scratch root, runs the programs from there and has lintian look at it.
#     deb-check.sh BUILD-DIR SOURCE-DIR
# With CORVANEL_PACKAGE_INSTALL=1, as root on a machine that is thrown away afterwards, the
# package is also installed with apt-get and removed again.
set -euo pipefail
build=$1
source=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1 ||
  { cat "$scratch/cpack.log"; exit 1; }
deb=$scratch/out/corvanel_0.9.0_amd64.deb
[ -f "$deb" ] || { echo "cpack made no corvanel_0.9.0_amd64.deb:"; ls "$scratch/out"; exit 1; }

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = corvanel ] && [ "$(field Version)" = 0.9.0 ] &&
  [ "$(field Section)" = sound ] && [ "$(field Architecture)" = amd64 ] ||
  { echo "control fields:"; dpkg-deb -f "$deb"; exit 1; }
# The dependencies come from the binaries, so the libraries they link show up by package.
# The database driver of the library is a plugin that no binary links, so it is named by hand.
for library in libqt6widgets6 librtmidi6 libstdc++6 libsqlite3-0 libqt6sql6-sqlite; do
  field Depends | grep -q "$library" || { echo "Depends lacks $library: $(field Depends)"; exit 1; }
done

field Recommends | grep -qw jackd2 || { echo "Recommends lacks jackd2: $(field Recommends)"; exit 1; }

root=$scratch/root
dpkg -x "$deb" "$root"
bash "$source/tests/packaging/installed-files-check.sh" "$root/usr"
# Nothing outside /usr, and no look file among the programs.
extra=$(dpkg-deb -c "$deb" | awk '{print $6}' | grep -v '^\./usr/' | grep -v '^\./$' || true)
[ -z "$extra" ] || { echo "outside /usr: $extra"; exit 1; }
[ ! -e "$root/usr/bin/Corvanel.ini" ] || { echo "Corvanel.ini is in usr/bin"; exit 1; }

bin=$root/usr/bin
export HOME=$scratch/home XDG_CONFIG_HOME=$scratch/home/config CORVANEL_MIDI_API=none
"$bin/corvanel-tool" show "$root/usr/share/corvanel/examples/factory.cvb" >"$scratch/show.txt"
grep -q 'A1' "$scratch/show.txt" || { echo "corvanel-tool show printed:"; cat "$scratch/show.txt"; exit 1; }
# Once the programs know --version, each installed one says it is 0.9.0.
if "$bin/corvanel-tool" --help | grep -q -- '--version'; then
  for program in corvanel corvanel-tool corvanel-emu; do
    QT_QPA_PLATFORM=offscreen timeout 10 "$bin/$program" --version </dev/null | grep -q '0\.9\.0' ||
      { echo "installed $program --version does not say 0.9.0"; exit 1; }
  done
fi

lintian_status=0
lintian --pedantic --display-info --fail-on error "$deb" >"$scratch/lintian.log" 2>&1 ||
  lintian_status=$?
grep -v 'running with root privileges' "$scratch/lintian.log" || true
[ $lintian_status -eq 0 ] || { echo "lintian reports errors"; exit 1; }
# Every program is built hardened: fortified, with the stack protector, relro and bind now.
! grep -q ' hardening-' "$scratch/lintian.log" || { echo "lintian reports hardening tags"; exit 1; }
for program in corvanel corvanel-tool corvanel-emu; do
  dynamic=$(readelf -d "$bin/$program") segments=$(readelf -lW "$bin/$program")
  symbols=$(nm -D "$bin/$program")
  grep -q 'FLAGS.*BIND_NOW' <<<"$dynamic" && grep -q GNU_RELRO <<<"$segments" &&
    grep -q __stack_chk_fail <<<"$symbols" ||
    { echo "$program lacks bind now, relro or the stack protector"; exit 1; }
done

if [ "${CORVANEL_PACKAGE_INSTALL:-0}" = 1 ] && [ "$(id -u)" -eq 0 ]; then
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$deb" >/dev/null
  /usr/bin/corvanel-tool show /usr/share/corvanel/examples/factory.cvb >/dev/null
  DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq corvanel >/dev/null
fi
