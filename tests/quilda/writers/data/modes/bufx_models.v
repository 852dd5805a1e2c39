// BUFX of bufx_lib.tcl: the model's source library is written only for
// netlists that instantiate library cells themselves.
module BUFX (input I0, output O);
  assign O = I0;
endmodule
