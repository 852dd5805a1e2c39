/* A library-flow netlist in the form yosys writes it (write_verilog
   -noexpr -noattr -selected with the cell read by read_verilog -lib): two
   instances of the bus-pin cell, one of them on a whole port bus. */

module buspins(s, d, t, y, z);
  input [1:0] d;
  wire [1:0] d;
  input [1:0] s;
  wire [1:0] s;
  input t;
  wire t;
  output y;
  wire y;
  output z;
  wire z;
  MUX2 u1 (
    .A(s),
    .D({ d[0], t }),
    .Y(y)
  );
  MUX2 u2 (
    .A({ t, s[1] }),
    .D(d),
    .Y(z)
  );
endmodule
