// Set and reset flip-flops and logic for the NB-family modes: the set net
// comes from a port, so the set logic puts a buffer before each set pin.
module nbset(input clk, input s, input rst, input [1:0] a, output reg [1:0] q, output reg p);
  always @(posedge clk or posedge s)
    if (s) q <= 2'b11; else q <= a;
  always @(posedge clk or posedge rst)
    if (rst) p <= 1'b0; else p <= ^a;
endmodule
