module adv(a, y, \p$q[exit] );
  input a;
  output y;
  output \p$q[exit] ;
  wire \n$tcl_version ;
  \foo[exit]  \u}4  ( .A(a), .Y(\n$tcl_version ) );
  \$lut  #(
    .LUT(2'h1),
    .WIDTH(32'd1)
  ) \l$x  (
    .A(\n$tcl_version ),
    .Y(y)
  );
  \$lut  #(
    .LUT(2'h2),
    .WIDTH(32'd1)
  ) \q"uo]te{  (
    .A(a),
    .Y(\p$q[exit] )
  );
endmodule
