// Models of the cells that the Verilog model instantiates but does not
// define, for the demo library of demo/quilda/sketch_lib.tcl: its IO cells
// (functions "O = I") and the flip-flops as the mapper names them (the
// yosys type without "$", pins named by the DFF template d, clk, r, q),
// written after the cells of yosys's simcells.v. The equivalence runs
// simulate them against simcells.v itself, which the reference netlist uses.
module ibuf (input I, output O);
  assign O = I;
endmodule

module obuf (input I, output O);
  assign O = I;
endmodule

module _DFF_P_ (input d, input clk, output reg q);
  always @(posedge clk) q <= d;
endmodule

module _DFF_N_ (input d, input clk, output reg q);
  always @(negedge clk) q <= d;
endmodule

module _DFF_PP0_ (input d, input clk, input r, output reg q);
  always @(posedge clk or posedge r)
    if (r) q <= 1'b0; else q <= d;
endmodule

module _DFF_PP1_ (input d, input clk, input r, output reg q);
  always @(posedge clk or posedge r)
    if (r) q <= 1'b1; else q <= d;
endmodule

module _DFF_PN0_ (input d, input clk, input r, output reg q);
  always @(posedge clk or negedge r)
    if (!r) q <= 1'b0; else q <= d;
endmodule

module _DFF_PN1_ (input d, input clk, input r, output reg q);
  always @(posedge clk or negedge r)
    if (!r) q <= 1'b1; else q <= d;
endmodule
