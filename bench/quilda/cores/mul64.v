// 64 x 64 bit unsigned multiplier, operands and product registered.
module mul64(
    input clk,
    input [63:0] a,
    input [63:0] b,
    output reg [127:0] p
);
    reg [63:0] ra, rb;
    always @(posedge clk) begin
        ra <= a;
        rb <= b;
        p <= ra * rb;
    end
endmodule
