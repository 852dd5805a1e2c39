@module m(input [ޓ:0] a, output b); endmodule
