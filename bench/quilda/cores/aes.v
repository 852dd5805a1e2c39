// AES-128/256 core, one round per clock, with a register interface.
//
// Registers (32-bit words, address in words):
//   0x00, 0x01  NAME      "aes ", "core" (read only)
//   0x08        CTRL      write: bit 0 init (expand the key), bit 1 next
//                         (process the block)
//   0x09        STATUS    bit 0 ready, bit 1 valid (result holds the block)
//   0x0a        CONFIG    bit 0 encipher (1) / decipher (0), bit 1 key of
//                         256 bits (1) / 128 bits (0)
//   0x10..0x17  KEY       key words, word 0 the most significant; a 128-bit
//                         key is words 0..3
//   0x20..0x23  BLOCK     block words, word 0 the most significant
//   0x30..0x33  RESULT    result words (read only)
// Init expands the key into the round keys, one a clock (11 or 15 clocks);
// next then enciphers or deciphers the block in 10 or 14 clocks.
module aes_core(
    input clk,
    input reset_n,
    input cs,
    input we,
    input [7:0] address,
    input [31:0] write_data,
    output reg [31:0] read_data
);
    localparam IDLE = 2'd0, KEYEXP = 2'd1, ENC = 2'd2, DEC = 2'd3;

    reg [31:0] key [0:7];
    reg [31:0] block [0:3];
    reg [127:0] result;
    reg encdec, keylen;
    reg ready, valid;
    reg [1:0] state;
    reg [3:0] round;
    reg [127:0] st;
    reg [127:0] rk [0:14];
    reg [127:0] prev1, prev2;
    reg [7:0] rcon;

    wire [3:0] nr = keylen ? 4'd14 : 4'd10;

    // Byte b (0 = most significant) of a 128-bit value.
    function [7:0] byte_of(input [127:0] v, input integer b);
        byte_of = v[127 - 8 * b -: 8];
    endfunction

    function [7:0] xt(input [7:0] b);
        xt = {b[6:0], 1'b0} ^ (b[7] ? 8'h1b : 8'h00);
    endfunction

    function [31:0] mixw(input [31:0] w);
        reg [7:0] a0, a1, a2, a3;
        begin
            a0 = w[31:24]; a1 = w[23:16]; a2 = w[15:8]; a3 = w[7:0];
            mixw = {xt(a0) ^ xt(a1) ^ a1 ^ a2 ^ a3,
                    a0 ^ xt(a1) ^ xt(a2) ^ a2 ^ a3,
                    a0 ^ a1 ^ xt(a2) ^ xt(a3) ^ a3,
                    xt(a0) ^ a0 ^ a1 ^ a2 ^ xt(a3)};
        end
    endfunction

    // Multiplications by 9, 11, 13 and 14 for the inverse mix.
    function [7:0] m9(input [7:0] b);  m9 = xt(xt(xt(b))) ^ b; endfunction
    function [7:0] m11(input [7:0] b); m11 = xt(xt(xt(b))) ^ xt(b) ^ b; endfunction
    function [7:0] m13(input [7:0] b); m13 = xt(xt(xt(b))) ^ xt(xt(b)) ^ b; endfunction
    function [7:0] m14(input [7:0] b); m14 = xt(xt(xt(b))) ^ xt(xt(b)) ^ xt(b); endfunction

    function [31:0] invmixw(input [31:0] w);
        reg [7:0] a0, a1, a2, a3;
        begin
            a0 = w[31:24]; a1 = w[23:16]; a2 = w[15:8]; a3 = w[7:0];
            invmixw = {m14(a0) ^ m11(a1) ^ m13(a2) ^ m9(a3),
                       m9(a0) ^ m14(a1) ^ m11(a2) ^ m13(a3),
                       m13(a0) ^ m9(a1) ^ m14(a2) ^ m11(a3),
                       m11(a0) ^ m13(a1) ^ m9(a2) ^ m14(a3)};
        end
    endfunction

    function [127:0] mix(input [127:0] s);
        mix = {mixw(s[127:96]), mixw(s[95:64]), mixw(s[63:32]), mixw(s[31:0])};
    endfunction

    function [127:0] invmix(input [127:0] s);
        invmix = {invmixw(s[127:96]), invmixw(s[95:64]), invmixw(s[63:32]), invmixw(s[31:0])};
    endfunction

    // The state is column-major: byte 4c + r is row r of column c.
    function [127:0] shiftrows(input [127:0] s);
        integer c, r;
        begin
            for (c = 0; c < 4; c = c + 1)
                for (r = 0; r < 4; r = r + 1)
                    shiftrows[127 - 8 * (4 * c + r) -: 8] = s[127 - 8 * (4 * ((c + r) % 4) + r) -: 8];
        end
    endfunction

    function [127:0] invshiftrows(input [127:0] s);
        integer c, r;
        begin
            for (c = 0; c < 4; c = c + 1)
                for (r = 0; r < 4; r = r + 1)
                    invshiftrows[127 - 8 * (4 * ((c + r) % 4) + r) -: 8] = s[127 - 8 * (4 * c + r) -: 8];
        end
    endfunction

    // Sixteen S-boxes and sixteen inverse S-boxes on the state.
    wire [127:0] sub_st, invsub_st;
    wire [127:0] shifted = shiftrows(st);
    wire [127:0] invshifted = invshiftrows(st);
    genvar g;
    generate
        for (g = 0; g < 16; g = g + 1) begin : sboxes
            aes_sbox s (.x(shifted[127 - 8 * g -: 8]), .y(sub_st[127 - 8 * g -: 8]));
            aes_inv_sbox i (.x(invshifted[127 - 8 * g -: 8]), .y(invsub_st[127 - 8 * g -: 8]));
        end
    endgenerate

    // Key expansion: four S-boxes on the last word of the previous round key.
    wire [31:0] kw = prev1[31:0];
    wire odd256 = keylen && round[0];
    wire [31:0] kin = odd256 ? kw : {kw[23:0], kw[31:24]};
    wire [31:0] ksub;
    generate
        for (g = 0; g < 4; g = g + 1) begin : ksboxes
            aes_sbox s (.x(kin[31 - 8 * g -: 8]), .y(ksub[31 - 8 * g -: 8]));
        end
    endgenerate
    wire [31:0] t = odd256 ? ksub : ksub ^ {rcon, 24'h0};
    wire [127:0] base = keylen ? prev2 : prev1;
    wire [31:0] nw0 = base[127:96] ^ t;
    wire [31:0] nw1 = base[95:64] ^ nw0;
    wire [31:0] nw2 = base[63:32] ^ nw1;
    wire [31:0] nw3 = base[31:0] ^ nw2;
    wire [127:0] next_key = {nw0, nw1, nw2, nw3};

    wire [127:0] blk = {block[0], block[1], block[2], block[3]};
    wire [127:0] cur_rk = rk[round];
    wire last = (state == ENC) ? (round == nr) : (round == 4'd0);

    // The key, block and round-key memories are not reset.
    wire write = cs && we && state == IDLE;
    wire init = write && address == 8'h08 && write_data[0];
    always @(posedge clk) begin
        if (write && address >= 8'h10 && address <= 8'h17) key[address[2:0]] <= write_data;
        if (write && address >= 8'h20 && address <= 8'h23) block[address[1:0]] <= write_data;
        if (init) begin
            rk[0] <= {key[0], key[1], key[2], key[3]};
            if (keylen) rk[1] <= {key[4], key[5], key[6], key[7]};
        end
        if (state == KEYEXP) rk[round] <= next_key;
    end

    always @(posedge clk or negedge reset_n) begin
        if (!reset_n) begin
            result <= 128'h0;
            encdec <= 1'b1;
            keylen <= 1'b0;
            ready <= 1'b1;
            valid <= 1'b0;
            state <= IDLE;
            round <= 4'd0;
            st <= 128'h0;
            prev1 <= 128'h0;
            prev2 <= 128'h0;
            rcon <= 8'h01;
        end else begin
            case (state)
                IDLE: begin
                    if (cs && we) begin
                        if (address == 8'h0a) begin
                            encdec <= write_data[0];
                            keylen <= write_data[1];
                        end
                        if (address == 8'h08 && write_data[0]) begin
                            // Round key 0 (and 1 for a 256-bit key) is the key itself.
                            state <= KEYEXP;
                            ready <= 1'b0;
                            valid <= 1'b0;
                            prev2 <= {key[0], key[1], key[2], key[3]};
                            if (keylen) begin
                                prev1 <= {key[4], key[5], key[6], key[7]};
                                round <= 4'd2;
                            end else begin
                                prev1 <= {key[0], key[1], key[2], key[3]};
                                round <= 4'd1;
                            end
                            rcon <= 8'h01;
                        end else if (address == 8'h08 && write_data[1]) begin
                            ready <= 1'b0;
                            valid <= 1'b0;
                            if (encdec) begin
                                state <= ENC;
                                st <= blk ^ rk[0];
                                round <= 4'd1;
                            end else begin
                                state <= DEC;
                                st <= blk ^ rk[nr];
                                round <= nr - 4'd1;
                            end
                        end
                    end
                end
                KEYEXP: begin
                    prev2 <= prev1;
                    prev1 <= next_key;
                    if (!odd256) rcon <= xt(rcon);
                    if (round == nr) begin
                        state <= IDLE;
                        ready <= 1'b1;
                    end else begin
                        round <= round + 4'd1;
                    end
                end
                ENC: begin
                    if (round == nr) begin
                        result <= sub_st ^ cur_rk;
                        state <= IDLE;
                        ready <= 1'b1;
                        valid <= 1'b1;
                    end else begin
                        st <= mix(sub_st) ^ cur_rk;
                        round <= round + 4'd1;
                    end
                end
                DEC: begin
                    if (round == 4'd0) begin
                        result <= invsub_st ^ cur_rk;
                        state <= IDLE;
                        ready <= 1'b1;
                        valid <= 1'b1;
                    end else begin
                        st <= invmix(invsub_st ^ cur_rk);
                        round <= round - 4'd1;
                    end
                end
            endcase
        end
    end

    always @* begin
        read_data = 32'h0;
        if (cs && !we) begin
            case (address)
                8'h00: read_data = 32'h61657320;
                8'h01: read_data = 32'h636f7265;
                8'h09: read_data = {30'h0, valid, ready};
                8'h0a: read_data = {30'h0, keylen, encdec};
                8'h30: read_data = result[127:96];
                8'h31: read_data = result[95:64];
                8'h32: read_data = result[63:32];
                8'h33: read_data = result[31:0];
                default: read_data = 32'h0;
            endcase
        end
    end
endmodule

// The AES S-box.
module aes_sbox(input [7:0] x, output reg [7:0] y);
    always @* begin
        case (x)
            8'h00: y = 8'h63;
            8'h01: y = 8'h7c;
            8'h02: y = 8'h77;
            8'h03: y = 8'h7b;
            8'h04: y = 8'hf2;
            8'h05: y = 8'h6b;
            8'h06: y = 8'h6f;
            8'h07: y = 8'hc5;
            8'h08: y = 8'h30;
            8'h09: y = 8'h01;
            8'h0a: y = 8'h67;
            8'h0b: y = 8'h2b;
            8'h0c: y = 8'hfe;
            8'h0d: y = 8'hd7;
            8'h0e: y = 8'hab;
            8'h0f: y = 8'h76;
            8'h10: y = 8'hca;
            8'h11: y = 8'h82;
            8'h12: y = 8'hc9;
            8'h13: y = 8'h7d;
            8'h14: y = 8'hfa;
            8'h15: y = 8'h59;
            8'h16: y = 8'h47;
            8'h17: y = 8'hf0;
            8'h18: y = 8'had;
            8'h19: y = 8'hd4;
            8'h1a: y = 8'ha2;
            8'h1b: y = 8'haf;
            8'h1c: y = 8'h9c;
            8'h1d: y = 8'ha4;
            8'h1e: y = 8'h72;
            8'h1f: y = 8'hc0;
            8'h20: y = 8'hb7;
            8'h21: y = 8'hfd;
            8'h22: y = 8'h93;
            8'h23: y = 8'h26;
            8'h24: y = 8'h36;
            8'h25: y = 8'h3f;
            8'h26: y = 8'hf7;
            8'h27: y = 8'hcc;
            8'h28: y = 8'h34;
            8'h29: y = 8'ha5;
            8'h2a: y = 8'he5;
            8'h2b: y = 8'hf1;
            8'h2c: y = 8'h71;
            8'h2d: y = 8'hd8;
            8'h2e: y = 8'h31;
            8'h2f: y = 8'h15;
            8'h30: y = 8'h04;
            8'h31: y = 8'hc7;
            8'h32: y = 8'h23;
            8'h33: y = 8'hc3;
            8'h34: y = 8'h18;
            8'h35: y = 8'h96;
            8'h36: y = 8'h05;
            8'h37: y = 8'h9a;
            8'h38: y = 8'h07;
            8'h39: y = 8'h12;
            8'h3a: y = 8'h80;
            8'h3b: y = 8'he2;
            8'h3c: y = 8'heb;
            8'h3d: y = 8'h27;
            8'h3e: y = 8'hb2;
            8'h3f: y = 8'h75;
            8'h40: y = 8'h09;
            8'h41: y = 8'h83;
            8'h42: y = 8'h2c;
            8'h43: y = 8'h1a;
            8'h44: y = 8'h1b;
            8'h45: y = 8'h6e;
            8'h46: y = 8'h5a;
            8'h47: y = 8'ha0;
            8'h48: y = 8'h52;
            8'h49: y = 8'h3b;
            8'h4a: y = 8'hd6;
            8'h4b: y = 8'hb3;
            8'h4c: y = 8'h29;
            8'h4d: y = 8'he3;
            8'h4e: y = 8'h2f;
            8'h4f: y = 8'h84;
            8'h50: y = 8'h53;
            8'h51: y = 8'hd1;
            8'h52: y = 8'h00;
            8'h53: y = 8'hed;
            8'h54: y = 8'h20;
            8'h55: y = 8'hfc;
            8'h56: y = 8'hb1;
            8'h57: y = 8'h5b;
            8'h58: y = 8'h6a;
            8'h59: y = 8'hcb;
            8'h5a: y = 8'hbe;
            8'h5b: y = 8'h39;
            8'h5c: y = 8'h4a;
            8'h5d: y = 8'h4c;
            8'h5e: y = 8'h58;
            8'h5f: y = 8'hcf;
            8'h60: y = 8'hd0;
            8'h61: y = 8'hef;
            8'h62: y = 8'haa;
            8'h63: y = 8'hfb;
            8'h64: y = 8'h43;
            8'h65: y = 8'h4d;
            8'h66: y = 8'h33;
            8'h67: y = 8'h85;
            8'h68: y = 8'h45;
            8'h69: y = 8'hf9;
            8'h6a: y = 8'h02;
            8'h6b: y = 8'h7f;
            8'h6c: y = 8'h50;
            8'h6d: y = 8'h3c;
            8'h6e: y = 8'h9f;
            8'h6f: y = 8'ha8;
            8'h70: y = 8'h51;
            8'h71: y = 8'ha3;
            8'h72: y = 8'h40;
            8'h73: y = 8'h8f;
            8'h74: y = 8'h92;
            8'h75: y = 8'h9d;
            8'h76: y = 8'h38;
            8'h77: y = 8'hf5;
            8'h78: y = 8'hbc;
            8'h79: y = 8'hb6;
            8'h7a: y = 8'hda;
            8'h7b: y = 8'h21;
            8'h7c: y = 8'h10;
            8'h7d: y = 8'hff;
            8'h7e: y = 8'hf3;
            8'h7f: y = 8'hd2;
            8'h80: y = 8'hcd;
            8'h81: y = 8'h0c;
            8'h82: y = 8'h13;
            8'h83: y = 8'hec;
            8'h84: y = 8'h5f;
            8'h85: y = 8'h97;
            8'h86: y = 8'h44;
            8'h87: y = 8'h17;
            8'h88: y = 8'hc4;
            8'h89: y = 8'ha7;
            8'h8a: y = 8'h7e;
            8'h8b: y = 8'h3d;
            8'h8c: y = 8'h64;
            8'h8d: y = 8'h5d;
            8'h8e: y = 8'h19;
            8'h8f: y = 8'h73;
            8'h90: y = 8'h60;
            8'h91: y = 8'h81;
            8'h92: y = 8'h4f;
            8'h93: y = 8'hdc;
            8'h94: y = 8'h22;
            8'h95: y = 8'h2a;
            8'h96: y = 8'h90;
            8'h97: y = 8'h88;
            8'h98: y = 8'h46;
            8'h99: y = 8'hee;
            8'h9a: y = 8'hb8;
            8'h9b: y = 8'h14;
            8'h9c: y = 8'hde;
            8'h9d: y = 8'h5e;
            8'h9e: y = 8'h0b;
            8'h9f: y = 8'hdb;
            8'ha0: y = 8'he0;
            8'ha1: y = 8'h32;
            8'ha2: y = 8'h3a;
            8'ha3: y = 8'h0a;
            8'ha4: y = 8'h49;
            8'ha5: y = 8'h06;
            8'ha6: y = 8'h24;
            8'ha7: y = 8'h5c;
            8'ha8: y = 8'hc2;
            8'ha9: y = 8'hd3;
            8'haa: y = 8'hac;
            8'hab: y = 8'h62;
            8'hac: y = 8'h91;
            8'had: y = 8'h95;
            8'hae: y = 8'he4;
            8'haf: y = 8'h79;
            8'hb0: y = 8'he7;
            8'hb1: y = 8'hc8;
            8'hb2: y = 8'h37;
            8'hb3: y = 8'h6d;
            8'hb4: y = 8'h8d;
            8'hb5: y = 8'hd5;
            8'hb6: y = 8'h4e;
            8'hb7: y = 8'ha9;
            8'hb8: y = 8'h6c;
            8'hb9: y = 8'h56;
            8'hba: y = 8'hf4;
            8'hbb: y = 8'hea;
            8'hbc: y = 8'h65;
            8'hbd: y = 8'h7a;
            8'hbe: y = 8'hae;
            8'hbf: y = 8'h08;
            8'hc0: y = 8'hba;
            8'hc1: y = 8'h78;
            8'hc2: y = 8'h25;
            8'hc3: y = 8'h2e;
            8'hc4: y = 8'h1c;
            8'hc5: y = 8'ha6;
            8'hc6: y = 8'hb4;
            8'hc7: y = 8'hc6;
            8'hc8: y = 8'he8;
            8'hc9: y = 8'hdd;
            8'hca: y = 8'h74;
            8'hcb: y = 8'h1f;
            8'hcc: y = 8'h4b;
            8'hcd: y = 8'hbd;
            8'hce: y = 8'h8b;
            8'hcf: y = 8'h8a;
            8'hd0: y = 8'h70;
            8'hd1: y = 8'h3e;
            8'hd2: y = 8'hb5;
            8'hd3: y = 8'h66;
            8'hd4: y = 8'h48;
            8'hd5: y = 8'h03;
            8'hd6: y = 8'hf6;
            8'hd7: y = 8'h0e;
            8'hd8: y = 8'h61;
            8'hd9: y = 8'h35;
            8'hda: y = 8'h57;
            8'hdb: y = 8'hb9;
            8'hdc: y = 8'h86;
            8'hdd: y = 8'hc1;
            8'hde: y = 8'h1d;
            8'hdf: y = 8'h9e;
            8'he0: y = 8'he1;
            8'he1: y = 8'hf8;
            8'he2: y = 8'h98;
            8'he3: y = 8'h11;
            8'he4: y = 8'h69;
            8'he5: y = 8'hd9;
            8'he6: y = 8'h8e;
            8'he7: y = 8'h94;
            8'he8: y = 8'h9b;
            8'he9: y = 8'h1e;
            8'hea: y = 8'h87;
            8'heb: y = 8'he9;
            8'hec: y = 8'hce;
            8'hed: y = 8'h55;
            8'hee: y = 8'h28;
            8'hef: y = 8'hdf;
            8'hf0: y = 8'h8c;
            8'hf1: y = 8'ha1;
            8'hf2: y = 8'h89;
            8'hf3: y = 8'h0d;
            8'hf4: y = 8'hbf;
            8'hf5: y = 8'he6;
            8'hf6: y = 8'h42;
            8'hf7: y = 8'h68;
            8'hf8: y = 8'h41;
            8'hf9: y = 8'h99;
            8'hfa: y = 8'h2d;
            8'hfb: y = 8'h0f;
            8'hfc: y = 8'hb0;
            8'hfd: y = 8'h54;
            8'hfe: y = 8'hbb;
            8'hff: y = 8'h16;
        endcase
    end
endmodule

// The AES inverse S-box.
module aes_inv_sbox(input [7:0] x, output reg [7:0] y);
    always @* begin
        case (x)
            8'h00: y = 8'h52;
            8'h01: y = 8'h09;
            8'h02: y = 8'h6a;
            8'h03: y = 8'hd5;
            8'h04: y = 8'h30;
            8'h05: y = 8'h36;
            8'h06: y = 8'ha5;
            8'h07: y = 8'h38;
            8'h08: y = 8'hbf;
            8'h09: y = 8'h40;
            8'h0a: y = 8'ha3;
            8'h0b: y = 8'h9e;
            8'h0c: y = 8'h81;
            8'h0d: y = 8'hf3;
            8'h0e: y = 8'hd7;
            8'h0f: y = 8'hfb;
            8'h10: y = 8'h7c;
            8'h11: y = 8'he3;
            8'h12: y = 8'h39;
            8'h13: y = 8'h82;
            8'h14: y = 8'h9b;
            8'h15: y = 8'h2f;
            8'h16: y = 8'hff;
            8'h17: y = 8'h87;
            8'h18: y = 8'h34;
            8'h19: y = 8'h8e;
            8'h1a: y = 8'h43;
            8'h1b: y = 8'h44;
            8'h1c: y = 8'hc4;
            8'h1d: y = 8'hde;
            8'h1e: y = 8'he9;
            8'h1f: y = 8'hcb;
            8'h20: y = 8'h54;
            8'h21: y = 8'h7b;
            8'h22: y = 8'h94;
            8'h23: y = 8'h32;
            8'h24: y = 8'ha6;
            8'h25: y = 8'hc2;
            8'h26: y = 8'h23;
            8'h27: y = 8'h3d;
            8'h28: y = 8'hee;
            8'h29: y = 8'h4c;
            8'h2a: y = 8'h95;
            8'h2b: y = 8'h0b;
            8'h2c: y = 8'h42;
            8'h2d: y = 8'hfa;
            8'h2e: y = 8'hc3;
            8'h2f: y = 8'h4e;
            8'h30: y = 8'h08;
            8'h31: y = 8'h2e;
            8'h32: y = 8'ha1;
            8'h33: y = 8'h66;
            8'h34: y = 8'h28;
            8'h35: y = 8'hd9;
            8'h36: y = 8'h24;
            8'h37: y = 8'hb2;
            8'h38: y = 8'h76;
            8'h39: y = 8'h5b;
            8'h3a: y = 8'ha2;
            8'h3b: y = 8'h49;
            8'h3c: y = 8'h6d;
            8'h3d: y = 8'h8b;
            8'h3e: y = 8'hd1;
            8'h3f: y = 8'h25;
            8'h40: y = 8'h72;
            8'h41: y = 8'hf8;
            8'h42: y = 8'hf6;
            8'h43: y = 8'h64;
            8'h44: y = 8'h86;
            8'h45: y = 8'h68;
            8'h46: y = 8'h98;
            8'h47: y = 8'h16;
            8'h48: y = 8'hd4;
            8'h49: y = 8'ha4;
            8'h4a: y = 8'h5c;
            8'h4b: y = 8'hcc;
            8'h4c: y = 8'h5d;
            8'h4d: y = 8'h65;
            8'h4e: y = 8'hb6;
            8'h4f: y = 8'h92;
            8'h50: y = 8'h6c;
            8'h51: y = 8'h70;
            8'h52: y = 8'h48;
            8'h53: y = 8'h50;
            8'h54: y = 8'hfd;
            8'h55: y = 8'hed;
            8'h56: y = 8'hb9;
            8'h57: y = 8'hda;
            8'h58: y = 8'h5e;
            8'h59: y = 8'h15;
            8'h5a: y = 8'h46;
            8'h5b: y = 8'h57;
            8'h5c: y = 8'ha7;
            8'h5d: y = 8'h8d;
            8'h5e: y = 8'h9d;
            8'h5f: y = 8'h84;
            8'h60: y = 8'h90;
            8'h61: y = 8'hd8;
            8'h62: y = 8'hab;
            8'h63: y = 8'h00;
            8'h64: y = 8'h8c;
            8'h65: y = 8'hbc;
            8'h66: y = 8'hd3;
            8'h67: y = 8'h0a;
            8'h68: y = 8'hf7;
            8'h69: y = 8'he4;
            8'h6a: y = 8'h58;
            8'h6b: y = 8'h05;
            8'h6c: y = 8'hb8;
            8'h6d: y = 8'hb3;
            8'h6e: y = 8'h45;
            8'h6f: y = 8'h06;
            8'h70: y = 8'hd0;
            8'h71: y = 8'h2c;
            8'h72: y = 8'h1e;
            8'h73: y = 8'h8f;
            8'h74: y = 8'hca;
            8'h75: y = 8'h3f;
            8'h76: y = 8'h0f;
            8'h77: y = 8'h02;
            8'h78: y = 8'hc1;
            8'h79: y = 8'haf;
            8'h7a: y = 8'hbd;
            8'h7b: y = 8'h03;
            8'h7c: y = 8'h01;
            8'h7d: y = 8'h13;
            8'h7e: y = 8'h8a;
            8'h7f: y = 8'h6b;
            8'h80: y = 8'h3a;
            8'h81: y = 8'h91;
            8'h82: y = 8'h11;
            8'h83: y = 8'h41;
            8'h84: y = 8'h4f;
            8'h85: y = 8'h67;
            8'h86: y = 8'hdc;
            8'h87: y = 8'hea;
            8'h88: y = 8'h97;
            8'h89: y = 8'hf2;
            8'h8a: y = 8'hcf;
            8'h8b: y = 8'hce;
            8'h8c: y = 8'hf0;
            8'h8d: y = 8'hb4;
            8'h8e: y = 8'he6;
            8'h8f: y = 8'h73;
            8'h90: y = 8'h96;
            8'h91: y = 8'hac;
            8'h92: y = 8'h74;
            8'h93: y = 8'h22;
            8'h94: y = 8'he7;
            8'h95: y = 8'had;
            8'h96: y = 8'h35;
            8'h97: y = 8'h85;
            8'h98: y = 8'he2;
            8'h99: y = 8'hf9;
            8'h9a: y = 8'h37;
            8'h9b: y = 8'he8;
            8'h9c: y = 8'h1c;
            8'h9d: y = 8'h75;
            8'h9e: y = 8'hdf;
            8'h9f: y = 8'h6e;
            8'ha0: y = 8'h47;
            8'ha1: y = 8'hf1;
            8'ha2: y = 8'h1a;
            8'ha3: y = 8'h71;
            8'ha4: y = 8'h1d;
            8'ha5: y = 8'h29;
            8'ha6: y = 8'hc5;
            8'ha7: y = 8'h89;
            8'ha8: y = 8'h6f;
            8'ha9: y = 8'hb7;
            8'haa: y = 8'h62;
            8'hab: y = 8'h0e;
            8'hac: y = 8'haa;
            8'had: y = 8'h18;
            8'hae: y = 8'hbe;
            8'haf: y = 8'h1b;
            8'hb0: y = 8'hfc;
            8'hb1: y = 8'h56;
            8'hb2: y = 8'h3e;
            8'hb3: y = 8'h4b;
            8'hb4: y = 8'hc6;
            8'hb5: y = 8'hd2;
            8'hb6: y = 8'h79;
            8'hb7: y = 8'h20;
            8'hb8: y = 8'h9a;
            8'hb9: y = 8'hdb;
            8'hba: y = 8'hc0;
            8'hbb: y = 8'hfe;
            8'hbc: y = 8'h78;
            8'hbd: y = 8'hcd;
            8'hbe: y = 8'h5a;
            8'hbf: y = 8'hf4;
            8'hc0: y = 8'h1f;
            8'hc1: y = 8'hdd;
            8'hc2: y = 8'ha8;
            8'hc3: y = 8'h33;
            8'hc4: y = 8'h88;
            8'hc5: y = 8'h07;
            8'hc6: y = 8'hc7;
            8'hc7: y = 8'h31;
            8'hc8: y = 8'hb1;
            8'hc9: y = 8'h12;
            8'hca: y = 8'h10;
            8'hcb: y = 8'h59;
            8'hcc: y = 8'h27;
            8'hcd: y = 8'h80;
            8'hce: y = 8'hec;
            8'hcf: y = 8'h5f;
            8'hd0: y = 8'h60;
            8'hd1: y = 8'h51;
            8'hd2: y = 8'h7f;
            8'hd3: y = 8'ha9;
            8'hd4: y = 8'h19;
            8'hd5: y = 8'hb5;
            8'hd6: y = 8'h4a;
            8'hd7: y = 8'h0d;
            8'hd8: y = 8'h2d;
            8'hd9: y = 8'he5;
            8'hda: y = 8'h7a;
            8'hdb: y = 8'h9f;
            8'hdc: y = 8'h93;
            8'hdd: y = 8'hc9;
            8'hde: y = 8'h9c;
            8'hdf: y = 8'hef;
            8'he0: y = 8'ha0;
            8'he1: y = 8'he0;
            8'he2: y = 8'h3b;
            8'he3: y = 8'h4d;
            8'he4: y = 8'hae;
            8'he5: y = 8'h2a;
            8'he6: y = 8'hf5;
            8'he7: y = 8'hb0;
            8'he8: y = 8'hc8;
            8'he9: y = 8'heb;
            8'hea: y = 8'hbb;
            8'heb: y = 8'h3c;
            8'hec: y = 8'h83;
            8'hed: y = 8'h53;
            8'hee: y = 8'h99;
            8'hef: y = 8'h61;
            8'hf0: y = 8'h17;
            8'hf1: y = 8'h2b;
            8'hf2: y = 8'h04;
            8'hf3: y = 8'h7e;
            8'hf4: y = 8'hba;
            8'hf5: y = 8'h77;
            8'hf6: y = 8'hd6;
            8'hf7: y = 8'h26;
            8'hf8: y = 8'he1;
            8'hf9: y = 8'h69;
            8'hfa: y = 8'h14;
            8'hfb: y = 8'h63;
            8'hfc: y = 8'h55;
            8'hfd: y = 8'h21;
            8'hfe: y = 8'h0c;
            8'hff: y = 8'h7d;
        endcase
    end
endmodule
