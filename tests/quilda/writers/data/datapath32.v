// A 32-bit datapath with a synchronous reset: an accumulator that adds,
// subtracts, shifts or mixes an operand in, a register file of four words
// written by index, and a flag register; all registers clear on rst.
module datapath32(input clk, input rst, input [1:0] op, input [1:0] sel, input we,
                  input [31:0] operand, output [31:0] acc, output [31:0] word, output [3:0] flags);
  reg [31:0] a;
  reg [31:0] r0, r1, r2, r3;
  reg [3:0] f;
  wire [31:0] next = op == 2'd0 ? a + operand
                   : op == 2'd1 ? a - operand
                   : op == 2'd2 ? {a[30:0], a[31] ^ operand[0]}
                   : (a ^ operand) & ~r1;
  always @(posedge clk) begin
    if (rst) begin
      a <= 32'd0;
      f <= 4'd0;
    end else begin
      a <= next;
      f <= {next[31], next == 32'd0, a[0] ^ next[0], ^next[7:0]};
    end
  end
  always @(posedge clk) begin
    if (rst) begin
      r0 <= 32'd0; r1 <= 32'd0; r2 <= 32'd0; r3 <= 32'd0;
    end else if (we) begin
      case (sel)
        2'd0: r0 <= a;
        2'd1: r1 <= a ^ operand;
        2'd2: r2 <= next;
        2'd3: r3 <= r0 + r2;
      endcase
    end
  end
  assign acc = a;
  assign word = sel == 2'd0 ? r0 : sel == 2'd1 ? r1 : sel == 2'd2 ? r2 : r3;
  assign flags = f;
endmodule
