#!/bin/sh
# Runs a command against a real Secret Service of its own: a private D-Bus session bus
# (dbus-run-session) with gnome-keyring's secret component, its login keyring made and unlocked
# with a test password in a throw-away home folder. Needs no desktop session; both the bus and the
# keyring daemon end with the command.
#   with-keyring.sh COMMAND [ARGS...]
set -eu
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT INT TERM
mkdir -p "$home/runtime" && chmod 700 "$home/runtime"
export HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" XDG_CACHE_HOME="$home/cache"
export XDG_RUNTIME_DIR="$home/runtime"
unset DISPLAY WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS
dbus-run-session -- sh -c '
  # --unlock reads the password from standard input and creates the login keyring with it (the
  # default collection); --start then brings up the Secret Service on the bus in that daemon.
  # The daemon leaves when the bus goes away with the command.
  printf "%s" "gradnik-test-keyring" | gnome-keyring-daemon --unlock --components=secrets >/dev/null &&
    gnome-keyring-daemon --start --components=secrets >/dev/null || exit 1
  exec "$@"
' sh "$@"
