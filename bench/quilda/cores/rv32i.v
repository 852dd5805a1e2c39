// RV32I core, one instruction a clock, with separate instruction and data
// buses: the instruction at imem_addr and the data at dmem_addr are read in
// the same clock (imem_rdata, dmem_rdata). A store writes the bytes of
// dmem_wdata that dmem_wstrb selects; dmem_re marks a load. FENCE, ECALL and
// EBREAK are no-ops; an unknown instruction raises trap for its clock and
// is skipped.
module rv32i_core(
    input clk,
    input reset_n,
    output [31:0] imem_addr,
    input [31:0] imem_rdata,
    output reg [31:0] dmem_addr,
    output reg [31:0] dmem_wdata,
    output reg [3:0] dmem_wstrb,
    output reg dmem_re,
    input [31:0] dmem_rdata,
    output reg trap
);
    reg [31:0] pc;
    reg [31:0] x [1:31];
    assign imem_addr = pc;

    wire [31:0] ins = imem_rdata;
    wire [6:0] opcode = ins[6:0];
    wire [4:0] rd = ins[11:7];
    wire [2:0] funct3 = ins[14:12];
    wire [4:0] rs1 = ins[19:15];
    wire [4:0] rs2 = ins[24:20];
    wire [6:0] funct7 = ins[31:25];

    wire [31:0] imm_i = {{20{ins[31]}}, ins[31:20]};
    wire [31:0] imm_s = {{20{ins[31]}}, ins[31:25], ins[11:7]};
    wire [31:0] imm_b = {{19{ins[31]}}, ins[31], ins[7], ins[30:25], ins[11:8], 1'b0};
    wire [31:0] imm_u = {ins[31:12], 12'h0};
    wire [31:0] imm_j = {{11{ins[31]}}, ins[31], ins[19:12], ins[20], ins[30:21], 1'b0};

    wire [31:0] a = rs1 == 5'd0 ? 32'h0 : x[rs1];
    wire [31:0] b = rs2 == 5'd0 ? 32'h0 : x[rs2];

    localparam LUI = 7'b0110111, AUIPC = 7'b0010111, JAL = 7'b1101111, JALR = 7'b1100111,
               BRANCH = 7'b1100011, LOAD = 7'b0000011, STORE = 7'b0100011, OPIMM = 7'b0010011,
               OP = 7'b0110011, FENCE = 7'b0001111, SYSTEM = 7'b1110011;

    // The ALU, for OP and OP-IMM.
    wire is_op = opcode == OP;
    wire [31:0] src2 = is_op ? b : imm_i;
    wire [4:0] shamt = src2[4:0];
    wire sub = is_op && funct7[5];
    reg [31:0] alu;
    reg alu_ok;
    always @* begin
        alu_ok = 1'b1;
        case (funct3)
            3'b000: alu = sub ? a - src2 : a + src2;
            3'b001: begin
                alu = a << shamt;
                alu_ok = funct7 == 7'h00;
            end
            3'b010: alu = {31'h0, $signed(a) < $signed(src2)};
            3'b011: alu = {31'h0, a < src2};
            3'b100: alu = a ^ src2;
            3'b101: begin
                alu = funct7[5] ? $signed(a) >>> shamt : a >> shamt;
                alu_ok = funct7 == 7'h00 || funct7 == 7'h20;
            end
            3'b110: alu = a | src2;
            default: alu = a & src2;
        endcase
        if (is_op && !(funct7 == 7'h00 || (funct7 == 7'h20 && (funct3 == 3'b000 || funct3 == 3'b101))))
            alu_ok = 1'b0;
    end

    reg taken;
    always @* begin
        case (funct3)
            3'b000: taken = a == b;
            3'b001: taken = a != b;
            3'b100: taken = $signed(a) < $signed(b);
            3'b101: taken = $signed(a) >= $signed(b);
            3'b110: taken = a < b;
            default: taken = a >= b;
        endcase
    end

    // Loads: the addressed byte or half word of dmem_rdata, extended.
    wire [31:0] addr_l = a + imm_i;
    wire [31:0] addr_s = a + imm_s;
    wire [31:0] word = dmem_rdata >> {addr_l[1:0], 3'b000};
    reg [31:0] loaded;
    always @* begin
        case (funct3)
            3'b000: loaded = {{24{word[7]}}, word[7:0]};
            3'b001: loaded = {{16{word[15]}}, word[15:0]};
            3'b100: loaded = {24'h0, word[7:0]};
            3'b101: loaded = {16'h0, word[15:0]};
            default: loaded = dmem_rdata;
        endcase
    end

    reg [31:0] next_pc, result;
    reg write_rd, bad;
    always @* begin
        next_pc = pc + 32'd4;
        result = 32'h0;
        write_rd = 1'b0;
        bad = 1'b0;
        dmem_addr = 32'h0;
        dmem_wdata = 32'h0;
        dmem_wstrb = 4'h0;
        dmem_re = 1'b0;
        case (opcode)
            LUI: begin result = imm_u; write_rd = 1'b1; end
            AUIPC: begin result = pc + imm_u; write_rd = 1'b1; end
            JAL: begin result = pc + 32'd4; write_rd = 1'b1; next_pc = pc + imm_j; end
            JALR: begin
                result = pc + 32'd4;
                write_rd = 1'b1;
                next_pc = (a + imm_i) & ~32'd1;
                bad = funct3 != 3'b000;
            end
            BRANCH: begin
                if (taken) next_pc = pc + imm_b;
                bad = funct3 == 3'b010 || funct3 == 3'b011;
            end
            LOAD: begin
                dmem_addr = {addr_l[31:2], 2'b00};
                dmem_re = 1'b1;
                result = loaded;
                write_rd = 1'b1;
                bad = funct3 == 3'b011 || funct3 == 3'b110 || funct3 == 3'b111;
            end
            STORE: begin
                dmem_addr = {addr_s[31:2], 2'b00};
                case (funct3)
                    3'b000: begin
                        dmem_wdata = {4{b[7:0]}};
                        dmem_wstrb = 4'b0001 << addr_s[1:0];
                    end
                    3'b001: begin
                        dmem_wdata = {2{b[15:0]}};
                        dmem_wstrb = addr_s[1] ? 4'b1100 : 4'b0011;
                    end
                    3'b010: begin
                        dmem_wdata = b;
                        dmem_wstrb = 4'b1111;
                    end
                    default: bad = 1'b1;
                endcase
            end
            OPIMM, OP: begin
                result = alu;
                write_rd = alu_ok;
                bad = !alu_ok;
            end
            FENCE, SYSTEM: ;
            default: bad = 1'b1;
        endcase
        if (bad) begin
            write_rd = 1'b0;
            dmem_wstrb = 4'h0;
            dmem_re = 1'b0;
            next_pc = pc + 32'd4;
        end
    end

    always @(posedge clk) begin
        if (write_rd && rd != 5'd0) x[rd] <= result;
    end

    always @(posedge clk or negedge reset_n) begin
        if (!reset_n) begin
            pc <= 32'h0;
            trap <= 1'b0;
        end else begin
            pc <= next_pc;
            trap <= bad;
        end
    end
endmodule
