// Models of the cells of control_lib.tcl: the tri-state output and the
// control buffer.
module obuft (input I, input OE, output O);
  assign O = OE ? I : 1'bz;
endmodule

module ctrlbuf (input I, output O);
  assign O = I;
endmodule
