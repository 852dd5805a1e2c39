// yosys's $lut cell: Y is bit A of the LUT parameter. A quick stand-in for
// the model in yosys's simlib.v (the square-root run checks that both agree).
module \$lut (A, Y);
  parameter WIDTH = 0;
  parameter LUT = 0;
  input [WIDTH-1:0] A;
  output Y;
  assign Y = LUT >> A;
endmodule
