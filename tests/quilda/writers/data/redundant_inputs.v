/* LUTs of one table where one of them has an input the table ignores
   (yosys's abc -lut writes such LUTs): _1_ and _2_ with the plain LUT first,
   _3_ and _4_ with the one with the extra input first. Each pair maps to
   one cell of the library. */
module redundant(x, a, b, c, y1, y2, y3, y4);
  input x;
  input a;
  input b;
  input c;
  output y1;
  output y2;
  output y3;
  output y4;
  \$lut  #(
    .LUT(4'b1000),
    .WIDTH(32'd2)
  ) _1_ (
    .A({ b, a }),
    .Y(y1)
  );
  \$lut  #(
    .LUT(8'b11000000),
    .WIDTH(32'd3)
  ) _2_ (
    .A({ c, b, x }),
    .Y(y2)
  );
  \$lut  #(
    .LUT(8'b11111100),
    .WIDTH(32'd3)
  ) _3_ (
    .A({ c, b, x }),
    .Y(y3)
  );
  \$lut  #(
    .LUT(4'b1110),
    .WIDTH(32'd2)
  ) _4_ (
    .A({ c, b }),
    .Y(y4)
  );
endmodule
