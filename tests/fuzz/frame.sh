# frame HARNESS FILE [MODES]: the Tcl text of FILE as that harness's input
# (sourced by replay-tcl.sh and fresh-state.sh): a library file of celllib
# and config (the demo's core configuration around it), varlo_chip's index
# file, a file that varlo_circuit loads, varlo_pinfiles's inout file, and
# for quilda_library a library it adds (MODES, an octal byte, picks another
# way: 002 runs it as a script).
frame() {
    case "$1" in
    varlo_pinfiles | varlo_circuit) printf '\000'; cat "$2" ;;
    quilda_library) printf "\\${3:-000}"; cat "$2" ;;
    celllib) echo "----"; cat "$2" ;;
    config) printf 'project K1 {\n    core_library_dir = lib\n    core_le_tcl = k1_le.tcl\n    core_cell_defines = k1_cells.def\n}\n----\n== k1_cells.def\ncell_group LE {\n    cell LUT4 {\n    }\n}\n----\n== lib/k1_le.tcl\n'; cat "$2" ;;
    *) cat "$2" ;;
    esac
}
