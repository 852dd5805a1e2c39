// 32-tap FIR filter on 16-bit signed samples with constant coefficients,
// direct form: a sample a clock, the sum registered.
module fir(
    input clk,
    input reset_n,
    input en,
    input signed [15:0] x,
    output reg signed [37:0] y
);
    localparam N = 32;
    reg signed [15:0] taps [0:N-1];
    // A low-pass window, symmetric.
    function signed [15:0] coef(input integer k);
        case (k < N / 2 ? k : N - 1 - k)
            0: coef = -16'sd23;   1: coef = -16'sd41;   2: coef = -16'sd38;   3: coef = 16'sd12;
            4: coef = 16'sd97;    5: coef = 16'sd163;   6: coef = 16'sd131;   7: coef = -16'sd47;
            8: coef = -16'sd301;  9: coef = -16'sd455; 10: coef = -16'sd294; 11: coef = 16'sd293;
            12: coef = 16'sd1207; 13: coef = 16'sd2180; 14: coef = 16'sd2911; 15: coef = 16'sd3187;
            default: coef = 16'sd0;
        endcase
    endfunction
    integer i;
    reg signed [37:0] acc;
    always @* begin
        acc = 38'sd0;
        for (i = 0; i < N; i = i + 1)
            acc = acc + taps[i] * coef(i);
    end
    always @(posedge clk or negedge reset_n) begin
        if (!reset_n) begin
            for (i = 0; i < N; i = i + 1) taps[i] <= 16'sd0;
            y <= 38'sd0;
        end else if (en) begin
            taps[0] <= x;
            for (i = 1; i < N; i = i + 1) taps[i] <= taps[i - 1];
            y <= acc;
        end
    end
endmodule
