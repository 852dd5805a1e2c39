// The cells of demo/configs/lib/k1_le.lib, from their Liberty functions.
module DFF(input CLK, input D, output reg Q);
  always @(posedge CLK) Q <= D;
endmodule
module BUF(input A, output Y);   assign Y = A;        endmodule
module INV(input A, output Y);   assign Y = !A;       endmodule
module NAND2(input A, B, output Y); assign Y = !(A & B); endmodule
module NOR2(input A, B, output Y);  assign Y = !(A | B); endmodule
module XOR2(input A, B, output Y);  assign Y = A ^ B;    endmodule
