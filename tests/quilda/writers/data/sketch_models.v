// Models of the cells that the Verilog model instantiates but does not
// define, for the demo library of demo/quilda/sketch_lib.tcl: its IO cells
// (functions "O = I") and the flip-flops as the mapper names them (the
// yosys type without "$", pins named by the DFF template d, clk, r, s, q).
// The flip-flops wrap yosys's own cells of simcells.v.
module ibuf (input I, output O);
  assign O = I;
endmodule

module obuf (input I, output O);
  assign O = I;
endmodule

module _DFF_P_ (input d, input clk, output q);
  \$_DFF_P_ f (.C(clk), .D(d), .Q(q));
endmodule

module _DFF_N_ (input d, input clk, output q);
  \$_DFF_N_ f (.C(clk), .D(d), .Q(q));
endmodule

module _DFF_PP0_ (input d, input clk, input r, output q);
  \$_DFF_PP0_ f (.C(clk), .D(d), .R(r), .Q(q));
endmodule

module _DFF_PP1_ (input d, input clk, input r, output q);
  \$_DFF_PP1_ f (.C(clk), .D(d), .R(r), .Q(q));
endmodule

module _DFF_PN0_ (input d, input clk, input r, output q);
  \$_DFF_PN0_ f (.C(clk), .D(d), .R(r), .Q(q));
endmodule

module _DFF_PN1_ (input d, input clk, input r, output q);
  \$_DFF_PN1_ f (.C(clk), .D(d), .R(r), .Q(q));
endmodule
