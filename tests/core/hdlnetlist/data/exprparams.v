// Parameters built from expressions of earlier ones: sums, products and
// differences that size ports and set an instance's values (A * 2 of
// A = 2 + 2 is 8, 3 - C of C = 0 - 5 is 8), a chain of sums, and an
// expression of sized literals (Z * 3 of Z = 4'd1 + 4'd1 is 6) that is also
// the constant of a ranged localparam on an instance port. Top: etop.

module eleaf #(parameter W = 1) (
    input [W-1:0] d,
    input [7:0] k,
    output [W-1:0] q
);
  assign q = d ^ k[W-1:0];
endmodule

module etop (a, b, c, e, y, z);
  localparam A = 2 + 2;
  localparam B = A * 2;
  localparam C = 0 - 5;
  localparam D = 3 - C;
  localparam S0 = 1;
  localparam S1 = S0 + 1;
  localparam S2 = S1 + 1;
  localparam S3 = S2 + 1;
  localparam S4 = S3 + 1;
  localparam S5 = S4 + 1;
  localparam Z = 4'd1 + 4'd1;
  localparam [7:0] K = Z * 3;
  input [B-1:0] a;
  input [D-1:0] b;
  input [S5-1:0] c;
  input [Z*3-1:0] e;
  output [B-1:0] y;
  output [Z*3-1:0] z;
  eleaf #(.W(B)) u0 (.d(a), .k(K), .q(y));
  eleaf #(.W(Z * 3)) u1 (.d(e), .k(K), .q(z));
endmodule
