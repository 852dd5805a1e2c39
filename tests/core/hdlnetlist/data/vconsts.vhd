-- Constants used by generics.vhd: a bit, a width and a bus.
library ieee;
use ieee.std_logic_1164.all;

package vconsts is
  constant ON_C : std_logic := '1';
  constant DW_C : natural := 4;
  constant SEED_C : std_logic_vector(DW_C-1 downto 0) := x"A";
end package;
