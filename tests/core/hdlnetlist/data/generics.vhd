-- Generic RTL in VHDL: a counter, a register file and an enable register
-- used at two widths, three levels deep, with buses and constants given as
-- literals, generics, architecture and package constants; generic values
-- given by name and by position, through entities and a component with
-- generics. The package vconsts is in vconsts.vhd. Tops: vptop and vrtop.

library ieee;
use ieee.std_logic_1164.all;
use ieee.numeric_std.all;

entity vcounter is
  generic (WIDTH : positive := 8; START : natural := 0);
  port (clk, rst, en : in std_logic;
        q : out std_logic_vector(WIDTH-1 downto 0));
end entity;

architecture rtl of vcounter is
  signal cnt : unsigned(WIDTH-1 downto 0);
begin
  process (clk)
  begin
    if rising_edge(clk) then
      if rst = '1' then
        cnt <= to_unsigned(START, WIDTH);
      elsif en = '1' then
        cnt <= cnt + 1;
      end if;
    end if;
  end process;
  q <= std_logic_vector(cnt);
end architecture;

library ieee;
use ieee.std_logic_1164.all;
use ieee.numeric_std.all;

entity vregfile is
  generic (AW : natural := 3; DW : natural := 8);
  port (clk, we : in std_logic;
        wa, ra : in std_logic_vector(AW-1 downto 0);
        wd : in std_logic_vector(DW-1 downto 0);
        rd : out std_logic_vector(DW-1 downto 0));
end entity;

architecture rtl of vregfile is
  type mem_t is array (0 to 2**AW-1) of std_logic_vector(DW-1 downto 0);
  signal mem : mem_t;
begin
  process (clk)
  begin
    if rising_edge(clk) then
      if we = '1' then
        mem(to_integer(unsigned(wa))) <= wd;
      end if;
    end if;
  end process;
  rd <= mem(to_integer(unsigned(ra)));
end architecture;

library ieee;
use ieee.std_logic_1164.all;

entity ven_reg is
  generic (N : positive := 2);
  port (clk, en : in std_logic;
        d : in std_logic_vector(N-1 downto 0);
        q : out std_logic_vector(N-1 downto 0));
end entity;

architecture rtl of ven_reg is
begin
  process (clk)
  begin
    if rising_edge(clk) then
      if en = '1' then
        q <= d;
      end if;
    end if;
  end process;
end architecture;

library ieee;
use ieee.std_logic_1164.all;
use work.vconsts.all;

entity vmid is
  generic (W : positive := 4; MODE : std_logic_vector(1 downto 0) := "01");
  port (clk : in std_logic;
        a : in std_logic_vector(W-1 downto 0);
        y : out std_logic_vector(W-1 downto 0);
        m : out std_logic_vector(1 downto 0));
end entity;

architecture rtl of vmid is
  constant ON_L : std_logic := '1';
  component ven_reg is
    generic (N : positive := 2);
    port (clk, en : in std_logic;
          d : in std_logic_vector(N-1 downto 0);
          q : out std_logic_vector(N-1 downto 0));
  end component;
begin
  r0 : ven_reg generic map (N => W) port map (clk => clk, en => ON_L, d => a, q => y);
  rm : ven_reg port map (clk => clk, en => ON_C, d => MODE, q => m);
end architecture;

library ieee;
use ieee.std_logic_1164.all;

entity vptop is
  port (clk : in std_logic;
        i : in std_logic_vector(5 downto 0);
        o : out std_logic_vector(5 downto 0);
        m : out std_logic_vector(1 downto 0));
end entity;

architecture rtl of vptop is
  signal m0, m1 : std_logic_vector(1 downto 0);
begin
  u0 : entity work.vmid generic map (W => 2, MODE => "10")
    port map (clk => clk, a => i(1 downto 0), y => o(1 downto 0), m => m0);
  u1 : entity work.vmid generic map (4) port map (clk, i(5 downto 2), o(5 downto 2), m1);
  m <= m0 xor m1;
end architecture;

library ieee;
use ieee.std_logic_1164.all;
use work.vconsts.all;

entity vrtop is
  port (clk, rst, we : in std_logic;
        wd : in std_logic_vector(DW_C-1 downto 0);
        rd : out std_logic_vector(DW_C-1 downto 0);
        ra : out std_logic_vector(1 downto 0));
end entity;

architecture rtl of vrtop is
  signal wa, ra_i : std_logic_vector(1 downto 0);
  signal seed_q, rd_i : std_logic_vector(DW_C-1 downto 0);
begin
  wcnt : entity work.vcounter generic map (WIDTH => 2) port map (clk => clk, rst => rst, en => we, q => wa);
  rcnt : entity work.vcounter generic map (WIDTH => 2, START => 1)
    port map (clk => clk, rst => rst, en => '1', q => ra_i);
  rf : entity work.vregfile generic map (AW => 2, DW => DW_C)
    port map (clk => clk, we => we, wa => wa, ra => ra_i, wd => wd, rd => rd_i);
  seed : entity work.ven_reg generic map (N => DW_C) port map (clk => clk, en => we, d => SEED_C, q => seed_q);
  rd <= rd_i xor seed_q;
  ra <= ra_i;
end architecture;
