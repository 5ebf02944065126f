#!/bin/sh
# The Debian package as a user gets it: built by CPack from an already built tree, unpacked into a
# temporary root (nothing is installed on the system), its menu entry's command started with a
# fresh home on the offscreen platform until the guide has painted its map, twice: the first start
# prepares the user's city folder, the second keeps what the user changed in it.
#   PackageTest.sh BUILD_DIR
# Exits 77 (skipped) where the Debian tools are missing or the build has no packaging.
set -eu
build="$1"
fail() { echo "FAIL: $*" >&2; exit 1; }

[ -f "$build/CPackConfig.cmake" ] || { echo "skipped: $build is configured without packaging"; exit 77; }
for tool in cpack dpkg-deb dpkg-shlibdeps appstreamcli desktop-file-validate timeout; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is missing (scripts/setup installs it)"; exit 77; }
done

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

(cd "$build" && cpack --config CPackConfig.cmake -B "$work/package") >"$work/cpack.log" 2>&1 \
  || { cat "$work/cpack.log"; fail "cpack could not build the package"; }
set -- "$work"/package/gradnik_*.deb
[ $# -eq 1 ] && [ -f "$1" ] || fail "no single gradnik_*.deb in $work/package"
deb="$1"

# What apt must bring along: the platform plugin and the libraries, by Debian's names.
depends="$(dpkg-deb -f "$deb" Depends)"
for need in qt6-qpa-plugins libqt6widgets6 libqt6printsupport6 libsqlcipher0 libjpeg62-turbo fonts-dejavu-core; do
  case ", $depends," in *", $need "*|*", $need,"*) ;; *) fail "Depends lacks $need: $depends" ;; esac
done

root="$work/root"
dpkg-deb -x "$deb" "$root"
share="$root/usr/share"
desktop="$share/applications/ru.gradnik.Gradnik.desktop"
desktop-file-validate "$desktop" || fail "the menu entry does not validate"
appstreamcli validate --no-net "$share/metainfo/ru.gradnik.Gradnik.metainfo.xml" >"$work/appstream.log" 2>&1 \
  || { cat "$work/appstream.log"; fail "the metainfo does not validate"; }
for size in 16x16 32x32 48x48 128x128 256x256; do
  [ -s "$share/icons/hicolor/$size/apps/ru.gradnik.Gradnik.png" ] || fail "no $size icon"
done

# The menu's command, found on the PATH as the desktop finds it.
command="$(sed -n 's/^Exec=//p' "$desktop")"
[ "$command" = gradnik-launch ] || fail "the menu entry runs '$command'"

home="$work/home"
mkdir -p "$home" "$work/runtime"
chmod 700 "$work/runtime"
start() {
  env -u XDG_DATA_HOME -u XDG_CONFIG_HOME -u XDG_CACHE_HOME HOME="$home" XDG_RUNTIME_DIR="$work/runtime" \
    PATH="$root/usr/bin:$PATH" QT_QPA_PLATFORM=offscreen GRADNIK_EXIT_AFTER_FIRST_FRAME=1 \
    DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/gradnik-test-bus \
    timeout 120 "$command" >"$work/out" 2>"$work/err" || { cat "$work/err"; fail "$1: the guide did not end well"; }
  grep -qx first-frame "$work/out" || { cat "$work/err"; fail "$1: the guide did not paint its map"; }
}

city="$home/.local/share/gradnik/city"
start "first start"
for file in base/data.dat gradnik.ini Default.lib Znaki.lib; do
  cmp -s "$share/gradnik/city/$file" "$city/$file" || fail "first start: $file was not copied"
done
[ -s "$city/base/user.dat" ] || fail "first start: the guide made no user database"
leftovers="$(find "$home/.local/share/gradnik" -mindepth 1 -maxdepth 1 ! -name city)"
[ -z "$leftovers" ] || fail "first start left $leftovers"

# The user's change survives the second start, and the folder is not copied anew.
echo "мои заметки" >"$city/base/kept.txt"
before="$(stat -c %i "$city/base/user.dat")"
start "second start"
[ "$(cat "$city/base/kept.txt")" = "мои заметки" ] || fail "second start: the user's change is gone"
[ "$(stat -c %i "$city/base/user.dat")" = "$before" ] || fail "second start: the user database was replaced"
echo "package: built, unpacked, started twice"
