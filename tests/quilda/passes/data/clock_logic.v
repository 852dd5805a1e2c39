// A clock that also enters logic and a flip-flop's data pin: working modes
// NB and NB2 put clock buffers before both. It clocks three flip-flops, so
// that with zkm_setGlobalToLogicEnabled it stays a clock.
module clock_logic(clk, e, y, q);
  input clk;
  input e;
  output y;
  output [2:0] q;
  \$lut  #(
    .LUT(4'h8),
    .WIDTH(32'd2)
  ) l (
    .A({ clk, e }),
    .Y(y)
  );
  \$_DFF_P_  f (
    .C(clk),
    .D(clk),
    .Q(q[0])
  );
  \$_DFF_P_  g (
    .C(clk),
    .D(e),
    .Q(q[1])
  );
  \$_DFF_P_  h (
    .C(clk),
    .D(e),
    .Q(q[2])
  );
endmodule
