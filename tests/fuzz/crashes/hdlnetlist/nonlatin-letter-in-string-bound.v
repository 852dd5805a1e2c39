@module m(a);
  parameter S = "ޓ";
  input [S:0] a;
endmodule
