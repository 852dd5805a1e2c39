// Models of the flip-flop types that working mode NB generates (the next-
// state functions of the NB preparation: "/clk" a rising edge, r an
// asynchronous reset over an asynchronous set, a type with "_gnd" had its data on
// GND), for the equivalence runs of the NB fixtures. The
// clock buffers are LUTs of the generated library.

module nb_dffgc (input d, input clk, output reg q);
  always @(posedge clk)
    q <= d;
endmodule

module nb_dffgc_gnd (input clk, output reg q);
  always @(posedge clk)
    q <= 1'b0;
endmodule

module nb_dffgcs (input d, input clk, input s, output reg q);
  always @(posedge clk or posedge s)
    if (s) q <= 1'b1;
    else q <= d;
endmodule

module nb_dffgcs_gnd (input clk, input s, output reg q);
  always @(posedge clk or posedge s)
    if (s) q <= 1'b1;
    else q <= 1'b0;
endmodule

module nb_dffgclr (input d, input clk, input r, output reg q);
  always @(posedge clk or posedge r)
    if (r) q <= 1'b0;
    else q <= d;
endmodule

module nb_dffgclr_gnd (input clk, input r, output reg q);
  always @(posedge clk or posedge r)
    if (r) q <= 1'b0;
    else q <= 1'b0;
endmodule

module nb_dffgclrs (input d, input clk, input r, input s, output reg q);
  always @(posedge clk or posedge r or posedge s)
    if (r) q <= 1'b0;
    else if (s) q <= 1'b1;
    else q <= d;
endmodule

module nb_dffgclrs_gnd (input clk, input r, input s, output reg q);
  always @(posedge clk or posedge r or posedge s)
    if (r) q <= 1'b0;
    else if (s) q <= 1'b1;
    else q <= 1'b0;
endmodule

module nb_dfflc (input d, input clk, output reg q);
  always @(posedge clk)
    q <= d;
endmodule

module nb_dfflc_gnd (input clk, output reg q);
  always @(posedge clk)
    q <= 1'b0;
endmodule

module nb_dfflcs (input d, input clk, input s, output reg q);
  always @(posedge clk or posedge s)
    if (s) q <= 1'b1;
    else q <= d;
endmodule

module nb_dfflcs_gnd (input clk, input s, output reg q);
  always @(posedge clk or posedge s)
    if (s) q <= 1'b1;
    else q <= 1'b0;
endmodule

module nb_dfflclr (input d, input clk, input r, output reg q);
  always @(posedge clk or posedge r)
    if (r) q <= 1'b0;
    else q <= d;
endmodule

module nb_dfflclr_gnd (input clk, input r, output reg q);
  always @(posedge clk or posedge r)
    if (r) q <= 1'b0;
    else q <= 1'b0;
endmodule

module nb_dfflclrs (input d, input clk, input r, input s, output reg q);
  always @(posedge clk or posedge r or posedge s)
    if (r) q <= 1'b0;
    else if (s) q <= 1'b1;
    else q <= d;
endmodule

module nb_dfflclrs_gnd (input clk, input r, input s, output reg q);
  always @(posedge clk or posedge r or posedge s)
    if (r) q <= 1'b0;
    else if (s) q <= 1'b1;
    else q <= 1'b0;
endmodule

// Working mode NB2 keeps yosys's flip-flop types: the set/reset ones (reset
// over set) and those of a falling clock edge, beside the ones of
// sketch_models.v.
module _DFFSR_PPP_ (input d, input clk, input r, input s, output reg q);
  always @(posedge clk or posedge r or posedge s)
    if (r) q <= 1'b0;
    else if (s) q <= 1'b1;
    else q <= d;
endmodule

module _DFF_NP0_ (input d, input clk, input r, output reg q);
  always @(negedge clk or posedge r)
    if (r) q <= 1'b0; else q <= d;
endmodule

module _DFF_NP1_ (input d, input clk, input r, output reg q);
  always @(negedge clk or posedge r)
    if (r) q <= 1'b1; else q <= d;
endmodule

module _DFF_NN0_ (input d, input clk, input r, output reg q);
  always @(negedge clk or negedge r)
    if (!r) q <= 1'b0; else q <= d;
endmodule

module _DFF_NN1_ (input d, input clk, input r, output reg q);
  always @(negedge clk or negedge r)
    if (!r) q <= 1'b1; else q <= d;
endmodule

module _DFFSR_PPN_ (input d, input clk, input r, input s, output reg q);
  always @(posedge clk or negedge r or posedge s)
    if (!r) q <= 1'b0;
    else if (s) q <= 1'b1;
    else q <= d;
endmodule

module _DFFSR_PNP_ (input d, input clk, input r, input s, output reg q);
  always @(posedge clk or posedge r or negedge s)
    if (r) q <= 1'b0;
    else if (!s) q <= 1'b1;
    else q <= d;
endmodule

module _DFFSR_PNN_ (input d, input clk, input r, input s, output reg q);
  always @(posedge clk or negedge r or negedge s)
    if (!r) q <= 1'b0;
    else if (!s) q <= 1'b1;
    else q <= d;
endmodule

module _DFFSR_NPP_ (input d, input clk, input r, input s, output reg q);
  always @(negedge clk or posedge r or posedge s)
    if (r) q <= 1'b0;
    else if (s) q <= 1'b1;
    else q <= d;
endmodule

module _DFFSR_NPN_ (input d, input clk, input r, input s, output reg q);
  always @(negedge clk or negedge r or posedge s)
    if (!r) q <= 1'b0;
    else if (s) q <= 1'b1;
    else q <= d;
endmodule

module _DFFSR_NNP_ (input d, input clk, input r, input s, output reg q);
  always @(negedge clk or posedge r or negedge s)
    if (r) q <= 1'b0;
    else if (!s) q <= 1'b1;
    else q <= d;
endmodule

module _DFFSR_NNN_ (input d, input clk, input r, input s, output reg q);
  always @(negedge clk or negedge r or negedge s)
    if (!r) q <= 1'b0;
    else if (!s) q <= 1'b1;
    else q <= d;
endmodule
