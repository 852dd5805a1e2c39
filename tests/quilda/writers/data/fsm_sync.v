// A controller with a synchronous reset: eight states, a 4-bit counter
// that some states load, and outputs decoded from the state.
module fsm_sync(input clk, input rst, input go, input stop, input [1:0] mode,
                output busy, output [2:0] phase, output [3:0] count, output done);
  localparam IDLE = 3'd0, LOAD = 3'd1, RUN = 3'd2, WAIT = 3'd3, SHIFT = 3'd4, HOLD = 3'd5, DRAIN = 3'd6, DONE = 3'd7;
  reg [2:0] state;
  reg [3:0] c;
  always @(posedge clk) begin
    if (rst) begin
      state <= IDLE;
      c <= 4'd0;
    end else begin
      case (state)
        IDLE: if (go) state <= LOAD;
        LOAD: begin c <= {2'b00, mode} + 4'd3; state <= RUN; end
        RUN: begin
          c <= c - 4'd1;
          if (stop) state <= HOLD;
          else if (c == 4'd1) state <= mode[0] ? SHIFT : WAIT;
        end
        WAIT: if (!go) state <= DRAIN;
        SHIFT: begin c <= {c[2:0], mode[1]}; state <= c[3] ? DRAIN : SHIFT; end
        HOLD: if (!stop) state <= RUN;
        DRAIN: state <= DONE;
        DONE: state <= IDLE;
      endcase
    end
  end
  assign busy = state != IDLE && state != DONE;
  assign phase = state;
  assign count = c;
  assign done = state == DONE;
endmodule
