#!/usr/bin/env bash
# Installs the Debian packages the build, the game and the tests need.
# Installs only what is missing; prints nothing when everything is there.
set -euo pipefail

packages=(
  cmake ninja-build g++ make pkg-config
  clang clang-tidy clang-format libclang-rt-14-dev
  libsdl2-dev libbullet-dev libpugixml-dev libglm-dev libepoxy-dev
  libcurl4-openssl-dev libssl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libstb-dev fonts-dejavu-core fonts-wqy-microhei fonts-comfortaa
  xvfb xauth xdotool python3 dpkg-dev
)

missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  if [ "$status" != "install ok installed" ]; then
    missing+=("$package")
  fi
done

[ ${#missing[@]} -eq 0 ] && exit 0

command_line="apt-get install -y --no-install-recommends ${missing[*]}"
if [ "$(id -u)" -ne 0 ]; then
  echo "Missing packages. Run as root:" >&2
  echo "  sudo apt-get update && sudo $command_line" >&2
  exit 1
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq >/dev/null
# shellcheck disable=SC2086
$command_line -qq >/dev/null
