#!/bin/sh
# Installs the Debian packages needed to build and test Terrant, Varlo and Quilda.
# Idempotent: only missing packages are installed. Installing needs root or
# sudo; without either, or when sudo refuses (a password and no terminal, a
# wrong password, a user sudo does not let in), it stops before anything is
# changed, says which, and names the missing packages.
#
# Summary lines go to standard output, or to file descriptor 3 when the
# caller sets INSTALL_DEPS_NOTES_FD3=1 (run-demo.sh sends apt's own output to
# its log and these lines to the terminal).
set -e
PKGS="build-essential cmake ninja-build ccache lld pkg-config git
qtbase5-dev libqt5opengl5-dev qtbase5-dev-tools libqt5svg5
tcl8.6-dev tcl8.6 tcllib
libqscintilla2-qt5-dev
libgtest-dev libgmock-dev libbenchmark-dev
xvfb xauth libgl1-mesa-dri libglu1-mesa-dev
yosys iverilog ghdl gtkwave graphviz
python3 jq locales uidmap
fonts-dejavu-core fonts-dejavu-extra"

note() {
    if [ "${INSTALL_DEPS_NOTES_FD3:-}" = 1 ]; then
        echo "$@" >&3
    else
        echo "$@"
    fi
}

missing=""
count=0
for p in $PKGS; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
        count=$((count + 1))
    fi
done
if [ -z "$missing" ]; then
    note "   all needed Debian packages are installed"
    exit 0
fi

# Names the missing packages and what to do (the lines given), then stops.
refuse() {
    {
        echo "install-deps.sh: $count Debian package(s) are missing:$missing"
        for line; do echo "$line"; done
    } >&2
    exit 1
}

SUDO=""
if [ "$(id -u)" != "0" ]; then
    if ! command -v sudo >/dev/null 2>&1; then
        refuse "Installing them needs root: run this command as root, or install sudo" \
               "(as root: apt-get install sudo; then add yourself to the group sudo)," \
               "or install the packages above as root and run it again."
    fi
    # sudo without a password, else with one asked on the terminal, if any.
    # sudo's own last line (in English, so that the cases can be told apart)
    # says why it refused; its prompt and "Sorry, try again." go to the
    # terminal.
    if ! sudo -n true 2>/dev/null; then
        root_or="or install the packages above as root and run it again."
        # With -n, -v asks for nothing: it tells a user whom sudo refuses.
        said=$(LC_ALL=C sudo -n -v 2>&1 | tail -n 1) || true
        case $said in
            *"may not run sudo"*|*"not in the sudoers file"*|*"not allowed to"*)
                refuse "Installing them needs root, and sudo does not let this user run commands as root" \
                       "(sudo: \"${said#sudo: }\")." \
                       "Run this command as a user in the group sudo, or as root, $root_or" ;;
        esac
        if ! (: </dev/tty) 2>/dev/null; then
            refuse "Installing them needs root, and sudo asks for a password: there is no terminal to ask it on." \
                   "Run this command from a terminal, or as root, $root_or"
        fi
        if ! said=$(LC_ALL=C sudo -v 2>&1); then
            said=$(echo "$said" | tail -n 1)
            case $said in
                *"incorrect password attempt"*) what="the password typed at sudo's prompt was wrong" ;;
                *"no password was provided"*|*"a password is required"*) what="no password was typed at sudo's prompt" ;;
                *) what="sudo refused" ;;
            esac
            refuse "Installing them needs root, and $what (sudo: \"${said#sudo: }\")." \
                   "Run this command again and type this user's password at sudo's prompt, or run it as root," \
                   "$root_or"
        fi
    fi
    SUDO="sudo"
fi

export DEBIAN_FRONTEND=noninteractive
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get update -qq
# apt's own figures for what it is about to do, before it does it.
plan=$(apt-get -s install --no-install-recommends $missing 2>/dev/null \
       | sed -n 's/^\([0-9]*\) upgraded, \([0-9]*\) newly installed.*/\2 new, \1 upgraded/p' || true)
mb=$(apt-get --print-uris -qq install --no-install-recommends $missing 2>/dev/null \
     | awk '{ s += $3 } END { if (s > 0) printf "%.0f MB", s / 1000000 }' || true)
note "   $count of the needed packages are missing:$missing"
if [ -n "$plan" ]; then
    note "   apt will install them with their dependencies: $plan${mb:+ (about $mb to download)}"
fi
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $missing
