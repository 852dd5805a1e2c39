-- A design whose netlist only GHDL makes (the reader reads no generate
-- loops): a cell used four times from a for-generate with a boolean generic
-- worked out per copy, integer ports with ranges, an inout port, outputs
-- left open and an integer constant on a port. Top: gtop.

library ieee;
use ieee.std_logic_1164.all;

entity gcell is
  generic (INV : boolean := false);
  port (a : in std_logic;
        y : out std_logic;
        n : in integer range 0 to 7;
        m : out natural range 0 to 3);
end entity;

architecture rtl of gcell is
begin
  y <= not a when INV else a;
  m <= n mod 4;
end architecture;

library ieee;
use ieee.std_logic_1164.all;

entity gtop is
  port (a : in std_logic_vector(3 downto 0);
        y : out std_logic_vector(3 downto 0);
        b : inout std_logic;
        n : in integer range 0 to 7;
        m : out natural range 0 to 3);
end entity;

architecture rtl of gtop is
begin
  g : for k in 0 to 3 generate
    c : entity work.gcell generic map (INV => k mod 2 = 1) port map (a => a(k), y => y(k), n => n, m => open);
  end generate;
  last : entity work.gcell port map (a => b, y => b, n => 3, m => m);
end architecture;
