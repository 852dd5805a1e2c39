module cnt(input clk, input rst, input en, input [1:0] a, output [3:0] q, output y);
  reg [3:0] r;
  always @(posedge clk or posedge rst)
    if (rst) r <= 4'd0; else if (en) r <= r + {2'b00, a};
  assign q = r;
  assign y = ^r & a[0];
endmodule
