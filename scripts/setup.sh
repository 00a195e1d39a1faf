#!/usr/bin/env bash
# Installs the Debian packages the build needs, only when some are missing.
# Quiet and fast when everything is there; runs apt-get update only before an install.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config ccache clang-format
  libgtest-dev libgmock-dev libbenchmark-dev
  libssl-dev libcurl4-openssl-dev libjsoncpp-dev ca-certificates
  zlib1g-dev libdeflate-dev libzstd-dev libyajl-dev rapidjson-dev
  libzip-dev
  libsdl2-dev
  libsndfile1-dev
  libspeex-dev
  libvkd3d-dev
  libvulkan-dev mesa-vulkan-drivers vulkan-validationlayers spirv-tools libpng-dev
  libsquish-dev
  xvfb
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# Lua 5.2 is compiled from Debian's own source package (the build configures its numbers), kept in
# the user's cache so that every clone shares one copy.
lua_dir="${HOME}/.cache/gameengine-deps"
if [ ! -f "${lua_dir}/lua5.2-5.2.4/src/lua.h" ]; then
  echo "setup: fetching the lua5.2 source package"
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  if ! dpkg-query -W -f='${Status}' dpkg-dev 2>/dev/null | grep -q "install ok installed"; then
    need_dpkg_dev=1
  else
    need_dpkg_dev=0
  fi
  # Source entries beside the machine's own binary entries, written by editing its sources files.
  if [ -f /etc/apt/sources.list.d/debian.sources ] && ! grep -q "deb-src" /etc/apt/sources.list.d/debian.sources; then
    $sudo sed -i 's/^Types: deb$/Types: deb deb-src/' /etc/apt/sources.list.d/debian.sources
  fi
  if [ -f /etc/apt/sources.list ] && ! grep -q "^deb-src" /etc/apt/sources.list; then
    $sudo sed -i -n 'p; s/^deb /deb-src /p' /etc/apt/sources.list
  fi
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  if [ "$need_dpkg_dev" -eq 1 ]; then
    $sudo apt-get install -y -qq --no-install-recommends dpkg-dev >/dev/null
  fi
  mkdir -p "${lua_dir}"
  (cd "${lua_dir}" && apt-get source -qq lua5.2 >/dev/null 2>&1)
  if [ ! -f "${lua_dir}/lua5.2-5.2.4/src/lua.h" ]; then
    echo "setup: could not unpack the lua5.2 source package into ${lua_dir}" >&2
    exit 1
  fi
fi
