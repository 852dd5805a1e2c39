// A 1024-bit input bus of which a few bits are read, a 100-bit bus with an
// ascending range read whole, a bit fed straight through to an output bus
// bit, and a register.
module wide_ports(clk, a, b, s, y, q);
  input clk;
  input [1023:0] a;
  input [0:99] b;
  input [2:0] s;
  output [7:0] y;
  output q;
  reg q;
  assign y = {a[1023] ^ a[0], a[10] & a[999], a[2] | s[2], ~a[3], a[100] | b[0], ^b, a[7] & s[0], a[1000]};
  always @(posedge clk) q <= a[5] ^ q ^ s[1];
endmodule
