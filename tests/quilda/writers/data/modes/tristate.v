// A library-flow netlist (yosys writes library cells as instances): an
// output through the tri-state cell obuft, enabled by en.
module tristate(clk, en, a, b, y, q);
  input clk;
  input en;
  input a;
  input b;
  output y;
  output q;
  wire n;
  \$lut  #(
    .LUT(4'h6),
    .WIDTH(32'd2)
  ) x (
    .A({ a, b }),
    .Y(n)
  );
  \$_DFF_P_  f (
    .C(clk),
    .D(n),
    .Q(q)
  );
  obuft u (
    .I(n),
    .OE(en),
    .O(y)
  );
endmodule
