-- Odd parity of a 4-bit word.
library ieee;
use ieee.std_logic_1164.all;

entity parity is
    port (
        d : in  std_logic_vector(3 downto 0);
        p : out std_logic
    );
end parity;

architecture rtl of parity is
begin
    p <= d(0) xor d(1) xor d(2) xor d(3);
end rtl;
