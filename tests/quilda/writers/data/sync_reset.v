// Registers that a synchronous reset sets to values with ones in them (an
// LFSR seed, a one-hot state, an accumulator), for the run from an all-x
// start: the reset reaches each register through LUT logic whose other
// inputs are still x.
module sync_reset(input clk, input rst, input en, input [3:0] d, output reg [7:0] lfsr, output reg [3:0] state,
                  output reg [3:0] acc, output flag);
  always @(posedge clk)
    if (rst) lfsr <= 8'h5a;
    else if (en) lfsr <= {lfsr[6:0], lfsr[7] ^ lfsr[5] ^ lfsr[4] ^ lfsr[3]};
  always @(posedge clk)
    if (rst) state <= 4'b0001;
    else case (state)
      4'b0001: if (d[0]) state <= 4'b0010;
      4'b0010: state <= d[1] ? 4'b0100 : 4'b0001;
      4'b0100: if (en) state <= 4'b1000;
      default: state <= 4'b0001;
    endcase
  always @(posedge clk)
    if (rst) acc <= 4'hc;
    else acc <= acc + (state[2] ? d : 4'd1);
  assign flag = ^lfsr & state[3];
endmodule
