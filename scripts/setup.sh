#!/usr/bin/env bash
# Installs the Debian packages the build needs, only when some are missing.
# Quiet and fast when everything is there; runs apt-get update only before an install.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config ccache clang-format python3
  clang lld
  libgtest-dev libgmock-dev libbenchmark-dev
  libssl-dev libcurl4-openssl-dev ca-certificates
  zlib1g-dev libdeflate-dev libzstd-dev libyajl-dev rapidjson-dev
  libzip-dev
  libsdl2-dev
  libsndfile1-dev
  libspeex-dev
  libvkd3d-dev
  libvulkan-dev mesa-vulkan-drivers vulkan-validationlayers spirv-tools libpng-dev
  libsquish-dev
  libfreetype-dev fonts-dejavu-core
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

# Two libraries are compiled from Debian's own source packages, kept in the user's cache so that
# every clone shares one copy: Lua 5.2 (the build configures its numbers) and jsoncpp (linked into
# the engine: its shared library would bring the shared C++ runtime, whose thousands of symbols the
# loader binds at every start).
deps_dir="${HOME}/.cache/gameengine-deps"
sources_ready=0
# Fetches and unpacks source package $1 into the cache unless file $2 (under the cache) is there.
fetch_source_package() {
  local package="$1" marker="${deps_dir}/$2"
  if [ -f "${marker}" ]; then
    return
  fi
  echo "setup: fetching the $package source package"
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  if [ "$sources_ready" -eq 0 ]; then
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
    sources_ready=1
  fi
  mkdir -p "${deps_dir}"
  (cd "${deps_dir}" && apt-get source -qq "$package" >/dev/null 2>&1)
  if [ ! -f "${marker}" ]; then
    echo "setup: could not unpack the $package source package into ${deps_dir}" >&2
    exit 1
  fi
}
fetch_source_package lua5.2 lua5.2-5.2.4/src/lua.h
fetch_source_package libjsoncpp libjsoncpp-1.9.5/src/lib_json/json_value.cpp
