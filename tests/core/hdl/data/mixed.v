// Verilog part of the dump fixture.
`define WIDTH 8
localparam DEPTH = 4;

module top #(parameter N = `WIDTH) (
    input              clk,
    input  [N-1:0]     d,
    output reg [7:0]   q,
    output [DEPTH-1:0] mem [0:1]
);
  sub u1 (.a(d[0]));
endmodule

module sub (a);
  input a;
endmodule
