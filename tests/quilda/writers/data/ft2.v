// Feed-through fixture: a bus passed straight through, input bits that
// reach no logic, constant outputs and one register.
module ft2(input clk, input [3:0] b, input [7:0] c, input e, output [3:0] o, output [1:0] k, output z,
           output [2:0] m);
  reg r;
  always @(posedge clk) r <= e ^ c[0];
  assign o = b;
  assign k = 2'b10;
  assign z = r & c[5];
  assign m = {c[7], 1'b0, r};
endmodule
