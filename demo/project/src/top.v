// Demo design: a counter whose value is checked by a VHDL parity block.
module top (
    input  wire       clk,
    input  wire       rst,
    input  wire       en,
    output wire [3:0] count,
    output wire       odd
);
    counter #(.WIDTH(4)) u_counter (
        .clk(clk),
        .rst(rst),
        .en(en),
        .q(count)
    );

    parity u_parity (
        .d(count),
        .p(odd)
    );
endmodule
