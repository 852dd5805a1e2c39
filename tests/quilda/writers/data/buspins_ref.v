// The reference model of the bus-pin cell of buspins_lib.tcl, written from
// its function by hand.
module MUX2_ref (input [1:0] A, input [1:0] D, output Y);
  assign Y = A[1] ? D[1] : (A[0] & D[0]);
endmodule
