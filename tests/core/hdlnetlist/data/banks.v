// Two memory banks with an adder IP each, behind input and output
// buffers: macro and IP cells two levels below the top; an inout bus, read
// by the banks, passed down unbuffered.
module bank (input clk, input we, input [1:0] a, output [1:0] s, inout io);
    wire d;
    RAM256X8 ram (.CLK(clk), .WE(we), .DO(d));
    ADD2 add (.A(a[0]), .B(a[1]), .S(s[0]));
    assign s[1] = d ^ a[1] ^ io;
endmodule

module pair (input clk, input [1:0] we, input [3:0] a, output [3:0] s, inout [1:0] io);
    bank lo (.clk(clk), .we(we[0]), .a(a[1:0]), .s(s[1:0]), .io(io[0]));
    bank hi (.clk(clk), .we(we[1]), .a(a[3:2]), .s(s[3:2]), .io(io[1]));
endmodule

module banks (input clk, input [1:0] we, input [3:0] a, output [3:0] s, output [0:1] t, inout [1:0] io);
    pair u_pair (.clk(clk), .we(we), .a({a[0], a[1], a[2], a[3]}), .s(s), .io(io));
    assign t = {we[0], 1'b1};
endmodule
