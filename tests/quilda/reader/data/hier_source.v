// A hierarchy flattened by yosys: several copies of a sub-module with buses.
// hier_lut4.v.gz is yosys's netlist of it (the LUT recipe of docs/quilda-netlists.md).
module cnt(input clk, input rst, input [3:0] d, output y, output [1:0] z);
  reg [3:0] r;
  always @(posedge clk or posedge rst) if (rst) r <= 4'd0; else r <= r + d;
  assign y = r[1] ^ r[0];
  assign z = r[3:2] ^ {r[0], d[3]};
endmodule
module slice(input clk, input rst, input [7:0] d, output [7:0] q);
  reg [7:0] acc;
  always @(posedge clk or posedge rst) if (rst) acc <= 8'd0; else acc <= {acc[6:0], acc[7]} ^ d ^ acc[5:2];
  assign q = acc;
endmodule
module top(input clk, input rst, input [7:0] a, output [3:0] y, output [7:0] z, output [7:0] w);
  genvar i;
  generate for (i = 0; i < 4; i = i + 1) begin : g
    cnt u(.clk(clk), .rst(rst), .d({a[2*i+1:2*i], a[7-i], a[i]}), .y(y[i]), .z(z[2*i+1:2*i]));
  end endgenerate
  slice s(.clk(clk), .rst(rst), .d(a ^ {z[3:0], y}), .q(w));
endmodule
