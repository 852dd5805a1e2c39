#!/bin/sh
# Installs the Debian packages needed to build and test Terrant, Varlo and Quilda.
# Idempotent: only missing packages are installed.
set -e
PKGS="build-essential cmake ninja-build ccache lld pkg-config git
qtbase5-dev libqt5opengl5-dev qtbase5-dev-tools
tcl8.6-dev tcl8.6 tcllib
libqscintilla2-qt5-dev
libgtest-dev libgmock-dev libbenchmark-dev
xvfb xauth libgl1-mesa-dri libglu1-mesa-dev
yosys iverilog ghdl gtkwave graphviz
python3 jq locales
fonts-dejavu-core fonts-dejavu-extra"
missing=""
for p in $PKGS; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done
if [ -n "$missing" ]; then
    SUDO=""
    if [ "$(id -u)" != "0" ]; then SUDO="sudo"; fi
    echo "Installing:$missing"
    $SUDO env DEBIAN_FRONTEND=noninteractive apt-get update -qq
    $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $missing
fi
