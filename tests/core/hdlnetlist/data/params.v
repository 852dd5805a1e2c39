// Parameterised RTL: a counter, a register file and an enable register
// used at two widths, three levels deep, with buses and constants given as
// literals, parameters and localparams; parameter values given by name, by
// position and by defparam. Tops: ptop and rtop.

module counter #(parameter WIDTH = 8, parameter [WIDTH-1:0] START = 0) (
    input clk,
    input rst,
    input en,
    output reg [WIDTH-1:0] q
);
  always @(posedge clk)
    if (rst)
      q <= START;
    else if (en)
      q <= q + 1'b1;
endmodule

module regfile #(parameter DEPTH = 8, parameter DW = 8) (
    input clk,
    input we,
    input [$clog2(DEPTH)-1:0] wa,
    input [$clog2(DEPTH)-1:0] ra,
    input [DW-1:0] wd,
    output [DW-1:0] rd
);
  reg [DW-1:0] mem [0:DEPTH-1];
  always @(posedge clk)
    if (we)
      mem[wa] <= wd;
  assign rd = mem[ra];
endmodule

module en_reg #(parameter N = 2) (
    input clk,
    input en,
    input [N-1:0] d,
    output reg [N-1:0] q
);
  always @(posedge clk)
    if (en)
      q <= d;
endmodule

module mid #(parameter W = 4, parameter [1:0] MODE = 2'b01) (
    input clk,
    input [W-1:0] a,
    output [W-1:0] y,
    output [1:0] m
);
  localparam ON = 1'b1;
  en_reg #(.N(W)) r0 (.clk(clk), .en(ON), .d(a), .q(y));
  en_reg #(2) rm (clk, ON, MODE, m);
endmodule

module ptop (
    input clk,
    input [5:0] i,
    output [5:0] o,
    output [1:0] m
);
  wire [1:0] m0, m1;
  mid #(.W(2), .MODE(2'b10)) u0 (.clk(clk), .a(i[1:0]), .y(o[1:0]), .m(m0));
  mid #(4) u1 (.clk(clk), .a(i[5:2]), .y(o[5:2]), .m(m1));
  assign m = m0 ^ m1;
endmodule

module rtop (
    input clk,
    input rst,
    input we,
    input [3:0] wd,
    output [3:0] rd,
    output [1:0] ra
);
  localparam WIDTH = 2;
  localparam [3:0] SEED = 4'b1010;
  wire [WIDTH-1:0] wa;
  wire [3:0] seed_q, rd_rf;
  counter #(WIDTH) wcnt (.clk(clk), .rst(rst), .en(we), .q(wa));
  counter rcnt (.clk(clk), .rst(rst), .en(1), .q(ra));
  defparam rcnt.WIDTH = WIDTH, rcnt.START = 2'd1;
  regfile #(.DEPTH(1 << WIDTH), .DW(4)) rf (.clk(clk), .we(we), .wa(wa), .ra(ra), .wd(wd), .rd(rd_rf));
  en_reg #(.N(4)) seed (.clk(clk), .en(we), .d(SEED), .q(seed_q));
  assign rd = rd_rf ^ seed_q;
endmodule
