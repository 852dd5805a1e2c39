/* Ports named like the comparing testbench's own signals (i, checks,
   mismatches, ref, model) and escaped ports, one with brackets in its name;
   a register with a synchronous clear, a LUT of three inputs and a 40-bit
   bus fed through (more than one $random word). */
module clash(clk, i, \in.x[0] , checks, mismatches, ref, model, \out$y , wide, wide_o);
  input clk;
  wire clk;
  input [2:0] i;
  wire [2:0] i;
  input \in.x[0] ;
  wire \in.x[0] ;
  input [39:0] wide;
  wire [39:0] wide;
  output [39:0] wide_o;
  wire [39:0] wide_o;
  output checks;
  wire checks;
  output mismatches;
  wire mismatches;
  output ref;
  wire ref;
  output model;
  wire model;
  output \out$y ;
  wire \out$y ;
  wire _0_;
  wire _1_;
  \$lut  #(
    .LUT(8'h96),
    .WIDTH(32'd3)
  ) _2_ (
    .A({ i[1:0], \in.x[0]  }),
    .Y(checks)
  );
  \$lut  #(
    .LUT(4'h4),
    .WIDTH(32'd2)
  ) _3_ (
    .A({ i[2], model }),
    .Y(_0_)
  );
  \$lut  #(
    .LUT(4'h6),
    .WIDTH(32'd2)
  ) _4_ (
    .A({ model, checks }),
    .Y(mismatches)
  );
  \$lut  #(
    .LUT(2'h1),
    .WIDTH(32'd1)
  ) _5_ (
    .A(\in.x[0] ),
    .Y(\out$y )
  );
  \$_DFF_P_  \r_reg  (
    .C(clk),
    .D(_0_),
    .Q(model)
  );
  assign ref = i[2];
  assign wide_o = wide;
endmodule
