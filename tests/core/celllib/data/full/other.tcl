# A second library file: an error ends this file only.
zk_lib_cell EXTRA MAC {ce=c} {}
error "broken library"
zk_lib_cell NEVER MAC {ce=c} {}
