module top(a);
  input a;
  input a;
endmodule
