// Written by hand in the form yosys writes: a global reset GRESET ORed with
// the local reset rst by a two-input OR (on LUT inputs b and c) and by a
// three-input OR (GRESET on input c). Working modes NB and NB2 take GRESET
// out: the flip-flops keep rst, and x for the second one.
module greset_or(clk, GRESET, rst, x, d, q);
  input clk;
  input GRESET;
  input rst;
  input x;
  input [1:0] d;
  output [1:0] q;
  wire r2;
  wire r3;
  \$lut  #(
    .LUT(8'hEE),
    .WIDTH(32'd3)
  ) o2 (
    .A({ 1'b0, GRESET, rst }),
    .Y(r2)
  );
  \$lut  #(
    .LUT(8'hFE),
    .WIDTH(32'd3)
  ) o3 (
    .A({ x, rst, GRESET }),
    .Y(r3)
  );
  \$_DFF_PP0_  f0 (
    .C(clk),
    .D(d[0]),
    .Q(q[0]),
    .R(r2)
  );
  \$_DFF_PP0_  f1 (
    .C(clk),
    .D(d[1]),
    .Q(q[1]),
    .R(r3)
  );
endmodule
