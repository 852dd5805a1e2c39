# Sourced by the test scripts that run the Quilda demo (demo/quilda).
#   copy_demo_quilda SOURCE_DIR DEST: copies the demo's own files (the map
#   script, its library, the counter's netlist and RTL) into DEST; not the
#   outputs a demo run (scripts/run-demo.sh) left beside them
copy_demo_quilda() {
    for f in map_sketch.tcl sketch_lib.tcl cnt.gate.v cnt.v; do
        cp "$1/demo/quilda/$f" "$2/" || return 1
    done
}
