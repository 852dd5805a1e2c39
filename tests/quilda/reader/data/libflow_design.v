(* blackbox *)
module LUT4 (input A, input B, input C, input D, output Z);
  parameter [15:0] INIT = 16'h0000;
endmodule

(* blackbox *)
module DFFR (input CK, input D, input RN, output Q);
endmodule

(* blackbox *)
module RAM16 (input [3:0] AD, input [1:0] DI, input WE, input CK, output [1:0] DO);
  parameter [15:0] INIT = 16'h0000;
  parameter MODE = "fast";
endmodule

(* blackbox *)
module MYSTERY (input I, output O);
endmodule

module top (input clk, input rst_n, input [3:0] a, input [1:0] d, input we, output q, output [1:0] dout, output m);
  wire l;
  LUT4 #(.INIT(16'h8000)) u1 (.A(a[0]), .B(a[1]), .C(a[2]), .D(a[3]), .Z(l));
  DFFR r1 (.CK(clk), .D(l), .RN(rst_n), .Q(q));
  RAM16 #(.INIT(16'h00ff), .MODE("slow")) \mem[0] (.AD(a), .DI({d[0], 1'b0}), .WE(we), .CK(clk), .DO(dout));
  MYSTERY x1 (.I(l), .O(m));
endmodule
