-- A structural VHDL netlist: library buffers and a block RAM around a
-- sub-entity, port maps by name and by position, ranges in both
-- directions and in upper case.
library ieee;
use ieee.std_logic_1164.all;

entity Stage is
    generic (W : integer := 2);
    port (
        d_in  : in  std_logic_vector(W - 1 downto 0);
        d_out : out std_logic_vector(0 TO W - 1)
    );
end entity Stage;

architecture rtl of Stage is
begin
    d_out <= d_in;
end architecture rtl;

library ieee;
use ieee.std_logic_1164.all;

ENTITY Chip IS
    PORT (
        clk       : IN  std_logic;
        send_data : IN  std_logic_vector(1 DOWNTO 0);
        vendor_id : OUT std_logic_vector(0 to 1);
        pad_io    : INOUT std_logic;
        spare     : BUFFER std_logic
    );
END Chip;

ARCHITECTURE structure OF Chip IS
    component IBUF
        port (I : in std_logic; O : out std_logic);
    end component;
    component OBUF is
        port (I : in std_logic; O : out std_logic);
    end component OBUF;
    component IOBUF
        port (PAD : inout std_logic; I : in std_logic; O : out std_logic);
    end component;
    component RAM256X8
        port (CLK : in std_logic; WE : in std_logic);
    end component;
    type word_array is array (0 to 3) of std_logic;
    signal clk_i, identity_sel : std_logic;
    signal data_i, data_o : std_logic_vector(1 downto 0);
begin
    u_clk : IBUF port map (I => clk, O => clk_i);
    u_d1 : IBUF port map (send_data(1), data_i(1));
    u_d0 : IBUF port map(I=>send_data(0), O=>data_i(0));
    u_v0 : OBUF port map (I => data_o(0), O => vendor_id(0));
    u_v1 : OBUF port map (data_o(1), vendor_id(1));
    u_io : IOBUF port map (PAD => pad_io, I => identity_sel, O => open);
    u_ram : RAM256X8 port map (CLK => clk_i, WE => identity_sel);
    u_stage : entity work.Stage generic map (W => 2) port map (d_in => data_i, d_out => data_o);
    spare <= identity_sel;
    identity_sel <= clk_i;
END ARCHITECTURE structure;
