/*
 * Gives kinds of source file, flow, cell, port, pin and tool fixed integer codes, each written out
 * so that reordering the lines changes no value.
 */
#pragma once
// Enumerations shared by the core library, Terrant and Varlo.

enum FileType {
    UnknownFileType = 0,
    Verilog = 1,
    SystemVerilog = 2,
    VHDL = 3,
    TCL = 4
};

enum FlowType {
    NONE_FLOW_TYPE = 0,
    LUT = 1,
    LIB = 2
};

enum CellType {
    CELL_NONE = 0,
    CELL_LE = 1,
    CELL_IO = 2,
    CELL_MACRO = 3,
    CELL_IP = 4,
    CELL_SOFT_IP_COMPONENT = 5
};

enum PortType {
    NONE_PORT = 0,
    INPUT_PORT = 1,
    OUTPUT_PORT = 2,
    INOUT_PORT = 3
};

enum PortRole {
    NONE_ROLE = 0,
    DATA_ROLE = 1,
    CLOCK_ROLE = 2,
    SET_ROLE = 3,
    RESET_ROLE = 4
};

// Unlike in the enums above, 0 is a real direction here and "none" is 4. Input is 0 but PortType
// has it as 1, so the two do not cast into each other.
enum PinDirection {
    DIRECTION_INPUT = 0,
    DIRECTION_OUTPUT = 1,
    DIRECTION_INOUT = 2,
    DIRECTION_INNER = 3,
    DIRECTION_NONE = 4
};

enum ToolType {
    Undefined = 0,
    SynthesisTool = 1,
    QUILDA = 2,
    TESMOR = 3,
    kLayout = 4,
    Ovrim = 5,
    Wish = 6,
    Varlo = 7,
    IVerilog = 8,
    VVP = 9,
    GTKWave = 10
};
