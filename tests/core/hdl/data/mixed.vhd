-- VHDL part of the dump fixture.
library ieee;
use ieee.std_logic_1164.all;

package types is
  constant W : integer := 8;
end package types;

entity leaf is
  port (
    x : in  std_logic;
    y : out std_logic_vector(7 downto 0)
  );
end entity;

architecture rtl of leaf is
begin
  u0 : entity work.other port map (a => x);
end rtl;
