// Test bench of the counter: counts 20 enabled clocks after reset and
// checks the value; the waveform goes to tb_counter.lxt.
`timescale 1ns / 1ps
module tb_counter;
    reg clk = 1'b0;
    reg rst = 1'b1;
    reg en = 1'b0;
    wire [3:0] q;

    counter #(.WIDTH(4)) dut (
        .clk(clk),
        .rst(rst),
        .en(en),
        .q(q)
    );

    always #5 clk = ~clk;

    initial begin
        $dumpfile("tb_counter.lxt");
        $dumpvars(0, tb_counter);
        @(negedge clk) rst = 1'b0;
        en = 1'b1;
        repeat (20) @(negedge clk);
        if (q !== 4'd4)
            $display("FAIL: q = %0d, expected 4", q);
        else
            $display("PASS: q = %0d", q);
        $finish;
    end
endmodule
