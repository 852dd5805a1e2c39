# Sourced by the program tests, with $prog (the program) and $src (the
# source folder) set: $root, a new folder removed at the end, holds the demo
# installation in $root/demo with the program as its bin/varlo.
root=$(mktemp -d) || exit 1
trap 'rm -rf "$root"' EXIT
sh "$src/scripts/install-demo.sh" "$root/demo" >/dev/null || { echo "the demo installation failed"; exit 1; }
ln "$prog" "$root/demo/bin/varlo" 2>/dev/null || cp "$prog" "$root/demo/bin/varlo" || exit 1
