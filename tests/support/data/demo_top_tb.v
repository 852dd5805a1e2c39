// The demo design's top after synthesis: reset, then 20 counting cycles;
// "odd" must be the parity of "count" at every one.
module tb;
  reg clk = 0, rst = 1, en = 0;
  wire [3:0] count;
  wire odd;
  integer i, bad = 0;
  top dut(.clk(clk), .rst(rst), .en(en), .count(count), .odd(odd));
  always #5 clk = !clk;
  initial begin
    @(negedge clk); @(negedge clk); rst = 0; en = 1;
    for (i = 0; i < 20; i = i + 1) begin
      @(negedge clk);
      if (odd !== ^count || ^count === 1'bx) bad = bad + 1;
    end
    $display("checked %0d cycles, %0d wrong", i, bad);
    $finish;
  end
endmodule
