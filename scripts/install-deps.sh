#!/usr/bin/env bash
# Installs the Debian packages that building and testing quorvex needs.
# Usage: scripts/install-deps.sh [--update]   (--update: always run apt-get update)
set -euo pipefail

PACKAGES=(g++ cmake make libjsoncpp-dev libboost-dev libspdlog-dev googletest libgtest-dev libgmock-dev)

missing=()
for package in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done

if [[ "${1:-}" == "--update" || ${#missing[@]} -gt 0 ]]; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get update
fi
if [[ ${#missing[@]} -gt 0 ]]; then
    apt-get install -y --no-install-recommends "${missing[@]}"
fi
