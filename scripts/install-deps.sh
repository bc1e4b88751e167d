#!/usr/bin/env bash
# Installs the Debian packages the project builds and runs with, only when one is missing.
# Idempotent and quick when everything is present; runs apt as root, or through sudo.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  libenet-dev libbullet-dev librecast-dev libsdl2-dev libgl1-mesa-dev libgl1-mesa-dri
  libgles-dev libegl-dev libegl-mesa0
  libimgui-dev libopenal-dev libasio-dev libcurl4-openssl-dev libcpp-httplib-dev
  libpugixml-dev nettle-dev nlohmann-json3-dev libglm-dev libspdlog-dev libfmt-dev
  libcli11-dev libstb-dev libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth fonts-dejavu-core
  clang libclang-rt-14-dev
  coturn nftables vde2 iproute2
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -eq 0 ]; then
  as_root=()
elif command -v sudo >/dev/null 2>&1; then
  as_root=(sudo)
else
  echo "install-deps: missing packages (${missing[*]}) and no root or sudo to install them" >&2
  exit 1
fi

echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -q
"${as_root[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
